# scdoc < IN > OUT, for a build step, and OUT.gz, the page as installed
# (compressed the most and without a name or a time, as Debian ships pages):
# each is made whole or not at all.
get_filename_component(folder "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${IN}" OUTPUT_FILE "${OUT}.new" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.new")
  message(FATAL_ERROR "scdoc could not make ${OUT} from ${IN}")
endif()
# No word is hyphenated (an option or a file name split at a hyphen of its
# own cannot be told from one split by the line's end): scdoc's .nh comes
# before .TH, which turns hyphenation back on, so it is said again after it.
file(READ "${OUT}.new" page)
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" page "${page}")
file(WRITE "${OUT}.new" "${page}")
execute_process(COMMAND "${GZIP}" -9nc "${OUT}.new" OUTPUT_FILE "${OUT}.gz.new" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.new" "${OUT}.gz.new")
  message(FATAL_ERROR "gzip could not compress ${OUT}")
endif()
file(RENAME "${OUT}.new" "${OUT}")
file(RENAME "${OUT}.gz.new" "${OUT}.gz")
