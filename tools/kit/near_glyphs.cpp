#include "kit/near_glyphs.h"

#include <algorithm>
#include <array>

#include "console/code_page_437.h"

namespace slidekit {

namespace {

// Made from the characters' Unicode names: a box line by its arms (up, down,
// left, right), whatever their weight; a letter by its decomposition.
constexpr std::array<NearGlyph, 704> kNearGlyphs{{
  {U'\u00A6', 0x7C},  // broken bar
  {U'\u00B3', 0x33},  // superscript three
  {U'\u00B4', 0x27},  // acute accent
  {U'\u00B9', 0x31},  // superscript one
  {U'\u00C0', 0x41},  // latin capital letter a with grave
  {U'\u00C1', 0x41},  // latin capital letter a with acute
  {U'\u00C2', 0x41},  // latin capital letter a with circumflex
  {U'\u00C3', 0x41},  // latin capital letter a with tilde
  {U'\u00C8', 0x45},  // latin capital letter e with grave
  {U'\u00CA', 0x45},  // latin capital letter e with circumflex
  {U'\u00CB', 0x45},  // latin capital letter e with diaeresis
  {U'\u00CC', 0x49},  // latin capital letter i with grave
  {U'\u00CD', 0x49},  // latin capital letter i with acute
  {U'\u00CE', 0x49},  // latin capital letter i with circumflex
  {U'\u00CF', 0x49},  // latin capital letter i with diaeresis
  {U'\u00D0', 0x44},  // latin capital letter eth
  {U'\u00D2', 0x4F},  // latin capital letter o with grave
  {U'\u00D3', 0x4F},  // latin capital letter o with acute
  {U'\u00D4', 0x4F},  // latin capital letter o with circumflex
  {U'\u00D5', 0x4F},  // latin capital letter o with tilde
  {U'\u00D7', 0x78},  // multiplication sign
  {U'\u00D8', 0x4F},  // latin capital letter o with stroke
  {U'\u00D9', 0x55},  // latin capital letter u with grave
  {U'\u00DA', 0x55},  // latin capital letter u with acute
  {U'\u00DB', 0x55},  // latin capital letter u with circumflex
  {U'\u00DD', 0x59},  // latin capital letter y with acute
  {U'\u00E3', 0x61},  // latin small letter a with tilde
  {U'\u00F0', 0x64},  // latin small letter eth
  {U'\u00F5', 0x6F},  // latin small letter o with tilde
  {U'\u00F8', 0x6F},  // latin small letter o with stroke
  {U'\u00FD', 0x79},  // latin small letter y with acute
  {U'\u0100', 0x41},  // latin capital letter a with macron
  {U'\u0101', 0x61},  // latin small letter a with macron
  {U'\u0102', 0x41},  // latin capital letter a with breve
  {U'\u0103', 0x61},  // latin small letter a with breve
  {U'\u0104', 0x41},  // latin capital letter a with ogonek
  {U'\u0105', 0x61},  // latin small letter a with ogonek
  {U'\u0106', 0x43},  // latin capital letter c with acute
  {U'\u0107', 0x63},  // latin small letter c with acute
  {U'\u0108', 0x43},  // latin capital letter c with circumflex
  {U'\u0109', 0x63},  // latin small letter c with circumflex
  {U'\u010A', 0x43},  // latin capital letter c with dot above
  {U'\u010B', 0x63},  // latin small letter c with dot above
  {U'\u010C', 0x43},  // latin capital letter c with caron
  {U'\u010D', 0x63},  // latin small letter c with caron
  {U'\u010E', 0x44},  // latin capital letter d with caron
  {U'\u010F', 0x64},  // latin small letter d with caron
  {U'\u0110', 0x44},  // latin capital letter d with stroke
  {U'\u0111', 0x64},  // latin small letter d with stroke
  {U'\u0112', 0x45},  // latin capital letter e with macron
  {U'\u0113', 0x65},  // latin small letter e with macron
  {U'\u0114', 0x45},  // latin capital letter e with breve
  {U'\u0115', 0x65},  // latin small letter e with breve
  {U'\u0116', 0x45},  // latin capital letter e with dot above
  {U'\u0117', 0x65},  // latin small letter e with dot above
  {U'\u0118', 0x45},  // latin capital letter e with ogonek
  {U'\u0119', 0x65},  // latin small letter e with ogonek
  {U'\u011A', 0x45},  // latin capital letter e with caron
  {U'\u011B', 0x65},  // latin small letter e with caron
  {U'\u011C', 0x47},  // latin capital letter g with circumflex
  {U'\u011D', 0x67},  // latin small letter g with circumflex
  {U'\u011E', 0x47},  // latin capital letter g with breve
  {U'\u011F', 0x67},  // latin small letter g with breve
  {U'\u0120', 0x47},  // latin capital letter g with dot above
  {U'\u0121', 0x67},  // latin small letter g with dot above
  {U'\u0122', 0x47},  // latin capital letter g with cedilla
  {U'\u0123', 0x67},  // latin small letter g with cedilla
  {U'\u0124', 0x48},  // latin capital letter h with circumflex
  {U'\u0125', 0x68},  // latin small letter h with circumflex
  {U'\u0126', 0x48},  // latin capital letter h with stroke
  {U'\u0127', 0x68},  // latin small letter h with stroke
  {U'\u0128', 0x49},  // latin capital letter i with tilde
  {U'\u0129', 0x69},  // latin small letter i with tilde
  {U'\u012A', 0x49},  // latin capital letter i with macron
  {U'\u012B', 0x69},  // latin small letter i with macron
  {U'\u012C', 0x49},  // latin capital letter i with breve
  {U'\u012D', 0x69},  // latin small letter i with breve
  {U'\u012E', 0x49},  // latin capital letter i with ogonek
  {U'\u012F', 0x69},  // latin small letter i with ogonek
  {U'\u0130', 0x49},  // latin capital letter i with dot above
  {U'\u0131', 0x69},  // latin small letter dotless i
  {U'\u0134', 0x4A},  // latin capital letter j with circumflex
  {U'\u0135', 0x6A},  // latin small letter j with circumflex
  {U'\u0136', 0x4B},  // latin capital letter k with cedilla
  {U'\u0137', 0x6B},  // latin small letter k with cedilla
  {U'\u0139', 0x4C},  // latin capital letter l with acute
  {U'\u013A', 0x6C},  // latin small letter l with acute
  {U'\u013B', 0x4C},  // latin capital letter l with cedilla
  {U'\u013C', 0x6C},  // latin small letter l with cedilla
  {U'\u013D', 0x4C},  // latin capital letter l with caron
  {U'\u013E', 0x6C},  // latin small letter l with caron
  {U'\u013F', 0x4C},  // latin capital letter l with middle dot
  {U'\u0140', 0x6C},  // latin small letter l with middle dot
  {U'\u0141', 0x4C},  // latin capital letter l with stroke
  {U'\u0142', 0x6C},  // latin small letter l with stroke
  {U'\u0143', 0x4E},  // latin capital letter n with acute
  {U'\u0144', 0x6E},  // latin small letter n with acute
  {U'\u0145', 0x4E},  // latin capital letter n with cedilla
  {U'\u0146', 0x6E},  // latin small letter n with cedilla
  {U'\u0147', 0x4E},  // latin capital letter n with caron
  {U'\u0148', 0x6E},  // latin small letter n with caron
  {U'\u014C', 0x4F},  // latin capital letter o with macron
  {U'\u014D', 0x6F},  // latin small letter o with macron
  {U'\u014E', 0x4F},  // latin capital letter o with breve
  {U'\u014F', 0x6F},  // latin small letter o with breve
  {U'\u0150', 0x4F},  // latin capital letter o with double acute
  {U'\u0151', 0x6F},  // latin small letter o with double acute
  {U'\u0154', 0x52},  // latin capital letter r with acute
  {U'\u0155', 0x72},  // latin small letter r with acute
  {U'\u0156', 0x52},  // latin capital letter r with cedilla
  {U'\u0157', 0x72},  // latin small letter r with cedilla
  {U'\u0158', 0x52},  // latin capital letter r with caron
  {U'\u0159', 0x72},  // latin small letter r with caron
  {U'\u015A', 0x53},  // latin capital letter s with acute
  {U'\u015B', 0x73},  // latin small letter s with acute
  {U'\u015C', 0x53},  // latin capital letter s with circumflex
  {U'\u015D', 0x73},  // latin small letter s with circumflex
  {U'\u015E', 0x53},  // latin capital letter s with cedilla
  {U'\u015F', 0x73},  // latin small letter s with cedilla
  {U'\u0160', 0x53},  // latin capital letter s with caron
  {U'\u0161', 0x73},  // latin small letter s with caron
  {U'\u0162', 0x54},  // latin capital letter t with cedilla
  {U'\u0163', 0x74},  // latin small letter t with cedilla
  {U'\u0164', 0x54},  // latin capital letter t with caron
  {U'\u0165', 0x74},  // latin small letter t with caron
  {U'\u0166', 0x54},  // latin capital letter t with stroke
  {U'\u0167', 0x74},  // latin small letter t with stroke
  {U'\u0168', 0x55},  // latin capital letter u with tilde
  {U'\u0169', 0x75},  // latin small letter u with tilde
  {U'\u016A', 0x55},  // latin capital letter u with macron
  {U'\u016B', 0x75},  // latin small letter u with macron
  {U'\u016C', 0x55},  // latin capital letter u with breve
  {U'\u016D', 0x75},  // latin small letter u with breve
  {U'\u016E', 0x55},  // latin capital letter u with ring above
  {U'\u016F', 0x75},  // latin small letter u with ring above
  {U'\u0170', 0x55},  // latin capital letter u with double acute
  {U'\u0171', 0x75},  // latin small letter u with double acute
  {U'\u0172', 0x55},  // latin capital letter u with ogonek
  {U'\u0173', 0x75},  // latin small letter u with ogonek
  {U'\u0174', 0x57},  // latin capital letter w with circumflex
  {U'\u0175', 0x77},  // latin small letter w with circumflex
  {U'\u0176', 0x59},  // latin capital letter y with circumflex
  {U'\u0177', 0x79},  // latin small letter y with circumflex
  {U'\u0178', 0x59},  // latin capital letter y with diaeresis
  {U'\u0179', 0x5A},  // latin capital letter z with acute
  {U'\u017A', 0x7A},  // latin small letter z with acute
  {U'\u017B', 0x5A},  // latin capital letter z with dot above
  {U'\u017C', 0x7A},  // latin small letter z with dot above
  {U'\u017D', 0x5A},  // latin capital letter z with caron
  {U'\u017E', 0x7A},  // latin small letter z with caron
  {U'\u0180', 0x62},  // latin small letter b with stroke
  {U'\u0197', 0x49},  // latin capital letter i with stroke
  {U'\u01A0', 0x4F},  // latin capital letter o with horn
  {U'\u01A1', 0x6F},  // latin small letter o with horn
  {U'\u01AF', 0x55},  // latin capital letter u with horn
  {U'\u01B0', 0x75},  // latin small letter u with horn
  {U'\u01B5', 0x5A},  // latin capital letter z with stroke
  {U'\u01B6', 0x7A},  // latin small letter z with stroke
  {U'\u01CD', 0x41},  // latin capital letter a with caron
  {U'\u01CE', 0x61},  // latin small letter a with caron
  {U'\u01CF', 0x49},  // latin capital letter i with caron
  {U'\u01D0', 0x69},  // latin small letter i with caron
  {U'\u01D1', 0x4F},  // latin capital letter o with caron
  {U'\u01D2', 0x6F},  // latin small letter o with caron
  {U'\u01D3', 0x55},  // latin capital letter u with caron
  {U'\u01D4', 0x75},  // latin small letter u with caron
  {U'\u01D5', 0x55},  // latin capital letter u with diaeresis and macron
  {U'\u01D6', 0x75},  // latin small letter u with diaeresis and macron
  {U'\u01D7', 0x55},  // latin capital letter u with diaeresis and acute
  {U'\u01D8', 0x75},  // latin small letter u with diaeresis and acute
  {U'\u01D9', 0x55},  // latin capital letter u with diaeresis and caron
  {U'\u01DA', 0x75},  // latin small letter u with diaeresis and caron
  {U'\u01DB', 0x55},  // latin capital letter u with diaeresis and grave
  {U'\u01DC', 0x75},  // latin small letter u with diaeresis and grave
  {U'\u01DE', 0x41},  // latin capital letter a with diaeresis and macron
  {U'\u01DF', 0x61},  // latin small letter a with diaeresis and macron
  {U'\u01E0', 0x41},  // latin capital letter a with dot above and macron
  {U'\u01E1', 0x61},  // latin small letter a with dot above and macron
  {U'\u01E6', 0x47},  // latin capital letter g with caron
  {U'\u01E7', 0x67},  // latin small letter g with caron
  {U'\u01E8', 0x4B},  // latin capital letter k with caron
  {U'\u01E9', 0x6B},  // latin small letter k with caron
  {U'\u01EA', 0x4F},  // latin capital letter o with ogonek
  {U'\u01EB', 0x6F},  // latin small letter o with ogonek
  {U'\u01EC', 0x4F},  // latin capital letter o with ogonek and macron
  {U'\u01ED', 0x6F},  // latin small letter o with ogonek and macron
  {U'\u01F0', 0x6A},  // latin small letter j with caron
  {U'\u01F4', 0x47},  // latin capital letter g with acute
  {U'\u01F5', 0x67},  // latin small letter g with acute
  {U'\u01F8', 0x4E},  // latin capital letter n with grave
  {U'\u01F9', 0x6E},  // latin small letter n with grave
  {U'\u01FA', 0x41},  // latin capital letter a with ring above and acute
  {U'\u01FB', 0x61},  // latin small letter a with ring above and acute
  {U'\u0200', 0x41},  // latin capital letter a with double grave
  {U'\u0201', 0x61},  // latin small letter a with double grave
  {U'\u0202', 0x41},  // latin capital letter a with inverted breve
  {U'\u0203', 0x61},  // latin small letter a with inverted breve
  {U'\u0204', 0x45},  // latin capital letter e with double grave
  {U'\u0205', 0x65},  // latin small letter e with double grave
  {U'\u0206', 0x45},  // latin capital letter e with inverted breve
  {U'\u0207', 0x65},  // latin small letter e with inverted breve
  {U'\u0208', 0x49},  // latin capital letter i with double grave
  {U'\u0209', 0x69},  // latin small letter i with double grave
  {U'\u020A', 0x49},  // latin capital letter i with inverted breve
  {U'\u020B', 0x69},  // latin small letter i with inverted breve
  {U'\u020C', 0x4F},  // latin capital letter o with double grave
  {U'\u020D', 0x6F},  // latin small letter o with double grave
  {U'\u020E', 0x4F},  // latin capital letter o with inverted breve
  {U'\u020F', 0x6F},  // latin small letter o with inverted breve
  {U'\u0210', 0x52},  // latin capital letter r with double grave
  {U'\u0211', 0x72},  // latin small letter r with double grave
  {U'\u0212', 0x52},  // latin capital letter r with inverted breve
  {U'\u0213', 0x72},  // latin small letter r with inverted breve
  {U'\u0214', 0x55},  // latin capital letter u with double grave
  {U'\u0215', 0x75},  // latin small letter u with double grave
  {U'\u0216', 0x55},  // latin capital letter u with inverted breve
  {U'\u0217', 0x75},  // latin small letter u with inverted breve
  {U'\u0218', 0x53},  // latin capital letter s with comma below
  {U'\u0219', 0x73},  // latin small letter s with comma below
  {U'\u021A', 0x54},  // latin capital letter t with comma below
  {U'\u021B', 0x74},  // latin small letter t with comma below
  {U'\u021E', 0x48},  // latin capital letter h with caron
  {U'\u021F', 0x68},  // latin small letter h with caron
  {U'\u0226', 0x41},  // latin capital letter a with dot above
  {U'\u0227', 0x61},  // latin small letter a with dot above
  {U'\u0228', 0x45},  // latin capital letter e with cedilla
  {U'\u0229', 0x65},  // latin small letter e with cedilla
  {U'\u022A', 0x4F},  // latin capital letter o with diaeresis and macron
  {U'\u022B', 0x6F},  // latin small letter o with diaeresis and macron
  {U'\u022C', 0x4F},  // latin capital letter o with tilde and macron
  {U'\u022D', 0x6F},  // latin small letter o with tilde and macron
  {U'\u022E', 0x4F},  // latin capital letter o with dot above
  {U'\u022F', 0x6F},  // latin small letter o with dot above
  {U'\u0230', 0x4F},  // latin capital letter o with dot above and macron
  {U'\u0231', 0x6F},  // latin small letter o with dot above and macron
  {U'\u0232', 0x59},  // latin capital letter y with macron
  {U'\u0233', 0x79},  // latin small letter y with macron
  {U'\u0246', 0x45},  // latin capital letter e with stroke
  {U'\u0247', 0x65},  // latin small letter e with stroke
  {U'\u03B2', 0xE1},  // greek small letter beta
  {U'\u03BC', 0xE6},  // greek small letter mu
  {U'\u03D5', 0xED},  // greek phi symbol
  {U'\u1E00', 0x41},  // latin capital letter a with ring below
  {U'\u1E01', 0x61},  // latin small letter a with ring below
  {U'\u1E02', 0x42},  // latin capital letter b with dot above
  {U'\u1E03', 0x62},  // latin small letter b with dot above
  {U'\u1E04', 0x42},  // latin capital letter b with dot below
  {U'\u1E05', 0x62},  // latin small letter b with dot below
  {U'\u1E06', 0x42},  // latin capital letter b with line below
  {U'\u1E07', 0x62},  // latin small letter b with line below
  {U'\u1E08', 0x43},  // latin capital letter c with cedilla and acute
  {U'\u1E09', 0x63},  // latin small letter c with cedilla and acute
  {U'\u1E0A', 0x44},  // latin capital letter d with dot above
  {U'\u1E0B', 0x64},  // latin small letter d with dot above
  {U'\u1E0C', 0x44},  // latin capital letter d with dot below
  {U'\u1E0D', 0x64},  // latin small letter d with dot below
  {U'\u1E0E', 0x44},  // latin capital letter d with line below
  {U'\u1E0F', 0x64},  // latin small letter d with line below
  {U'\u1E10', 0x44},  // latin capital letter d with cedilla
  {U'\u1E11', 0x64},  // latin small letter d with cedilla
  {U'\u1E12', 0x44},  // latin capital letter d with circumflex below
  {U'\u1E13', 0x64},  // latin small letter d with circumflex below
  {U'\u1E14', 0x45},  // latin capital letter e with macron and grave
  {U'\u1E15', 0x65},  // latin small letter e with macron and grave
  {U'\u1E16', 0x45},  // latin capital letter e with macron and acute
  {U'\u1E17', 0x65},  // latin small letter e with macron and acute
  {U'\u1E18', 0x45},  // latin capital letter e with circumflex below
  {U'\u1E19', 0x65},  // latin small letter e with circumflex below
  {U'\u1E1A', 0x45},  // latin capital letter e with tilde below
  {U'\u1E1B', 0x65},  // latin small letter e with tilde below
  {U'\u1E1C', 0x45},  // latin capital letter e with cedilla and breve
  {U'\u1E1D', 0x65},  // latin small letter e with cedilla and breve
  {U'\u1E1E', 0x46},  // latin capital letter f with dot above
  {U'\u1E1F', 0x66},  // latin small letter f with dot above
  {U'\u1E20', 0x47},  // latin capital letter g with macron
  {U'\u1E21', 0x67},  // latin small letter g with macron
  {U'\u1E22', 0x48},  // latin capital letter h with dot above
  {U'\u1E23', 0x68},  // latin small letter h with dot above
  {U'\u1E24', 0x48},  // latin capital letter h with dot below
  {U'\u1E25', 0x68},  // latin small letter h with dot below
  {U'\u1E26', 0x48},  // latin capital letter h with diaeresis
  {U'\u1E27', 0x68},  // latin small letter h with diaeresis
  {U'\u1E28', 0x48},  // latin capital letter h with cedilla
  {U'\u1E29', 0x68},  // latin small letter h with cedilla
  {U'\u1E2A', 0x48},  // latin capital letter h with breve below
  {U'\u1E2B', 0x68},  // latin small letter h with breve below
  {U'\u1E2C', 0x49},  // latin capital letter i with tilde below
  {U'\u1E2D', 0x69},  // latin small letter i with tilde below
  {U'\u1E2E', 0x49},  // latin capital letter i with diaeresis and acute
  {U'\u1E2F', 0x69},  // latin small letter i with diaeresis and acute
  {U'\u1E30', 0x4B},  // latin capital letter k with acute
  {U'\u1E31', 0x6B},  // latin small letter k with acute
  {U'\u1E32', 0x4B},  // latin capital letter k with dot below
  {U'\u1E33', 0x6B},  // latin small letter k with dot below
  {U'\u1E34', 0x4B},  // latin capital letter k with line below
  {U'\u1E35', 0x6B},  // latin small letter k with line below
  {U'\u1E36', 0x4C},  // latin capital letter l with dot below
  {U'\u1E37', 0x6C},  // latin small letter l with dot below
  {U'\u1E38', 0x4C},  // latin capital letter l with dot below and macron
  {U'\u1E39', 0x6C},  // latin small letter l with dot below and macron
  {U'\u1E3A', 0x4C},  // latin capital letter l with line below
  {U'\u1E3B', 0x6C},  // latin small letter l with line below
  {U'\u1E3C', 0x4C},  // latin capital letter l with circumflex below
  {U'\u1E3D', 0x6C},  // latin small letter l with circumflex below
  {U'\u1E3E', 0x4D},  // latin capital letter m with acute
  {U'\u1E3F', 0x6D},  // latin small letter m with acute
  {U'\u1E40', 0x4D},  // latin capital letter m with dot above
  {U'\u1E41', 0x6D},  // latin small letter m with dot above
  {U'\u1E42', 0x4D},  // latin capital letter m with dot below
  {U'\u1E43', 0x6D},  // latin small letter m with dot below
  {U'\u1E44', 0x4E},  // latin capital letter n with dot above
  {U'\u1E45', 0x6E},  // latin small letter n with dot above
  {U'\u1E46', 0x4E},  // latin capital letter n with dot below
  {U'\u1E47', 0x6E},  // latin small letter n with dot below
  {U'\u1E48', 0x4E},  // latin capital letter n with line below
  {U'\u1E49', 0x6E},  // latin small letter n with line below
  {U'\u1E4A', 0x4E},  // latin capital letter n with circumflex below
  {U'\u1E4B', 0x6E},  // latin small letter n with circumflex below
  {U'\u1E4C', 0x4F},  // latin capital letter o with tilde and acute
  {U'\u1E4D', 0x6F},  // latin small letter o with tilde and acute
  {U'\u1E4E', 0x4F},  // latin capital letter o with tilde and diaeresis
  {U'\u1E4F', 0x6F},  // latin small letter o with tilde and diaeresis
  {U'\u1E50', 0x4F},  // latin capital letter o with macron and grave
  {U'\u1E51', 0x6F},  // latin small letter o with macron and grave
  {U'\u1E52', 0x4F},  // latin capital letter o with macron and acute
  {U'\u1E53', 0x6F},  // latin small letter o with macron and acute
  {U'\u1E54', 0x50},  // latin capital letter p with acute
  {U'\u1E55', 0x70},  // latin small letter p with acute
  {U'\u1E56', 0x50},  // latin capital letter p with dot above
  {U'\u1E57', 0x70},  // latin small letter p with dot above
  {U'\u1E58', 0x52},  // latin capital letter r with dot above
  {U'\u1E59', 0x72},  // latin small letter r with dot above
  {U'\u1E5A', 0x52},  // latin capital letter r with dot below
  {U'\u1E5B', 0x72},  // latin small letter r with dot below
  {U'\u1E5C', 0x52},  // latin capital letter r with dot below and macron
  {U'\u1E5D', 0x72},  // latin small letter r with dot below and macron
  {U'\u1E5E', 0x52},  // latin capital letter r with line below
  {U'\u1E5F', 0x72},  // latin small letter r with line below
  {U'\u1E60', 0x53},  // latin capital letter s with dot above
  {U'\u1E61', 0x73},  // latin small letter s with dot above
  {U'\u1E62', 0x53},  // latin capital letter s with dot below
  {U'\u1E63', 0x73},  // latin small letter s with dot below
  {U'\u1E64', 0x53},  // latin capital letter s with acute and dot above
  {U'\u1E65', 0x73},  // latin small letter s with acute and dot above
  {U'\u1E66', 0x53},  // latin capital letter s with caron and dot above
  {U'\u1E67', 0x73},  // latin small letter s with caron and dot above
  {U'\u1E68', 0x53},  // latin capital letter s with dot below and dot above
  {U'\u1E69', 0x73},  // latin small letter s with dot below and dot above
  {U'\u1E6A', 0x54},  // latin capital letter t with dot above
  {U'\u1E6B', 0x74},  // latin small letter t with dot above
  {U'\u1E6C', 0x54},  // latin capital letter t with dot below
  {U'\u1E6D', 0x74},  // latin small letter t with dot below
  {U'\u1E6E', 0x54},  // latin capital letter t with line below
  {U'\u1E6F', 0x74},  // latin small letter t with line below
  {U'\u1E70', 0x54},  // latin capital letter t with circumflex below
  {U'\u1E71', 0x74},  // latin small letter t with circumflex below
  {U'\u1E72', 0x55},  // latin capital letter u with diaeresis below
  {U'\u1E73', 0x75},  // latin small letter u with diaeresis below
  {U'\u1E74', 0x55},  // latin capital letter u with tilde below
  {U'\u1E75', 0x75},  // latin small letter u with tilde below
  {U'\u1E76', 0x55},  // latin capital letter u with circumflex below
  {U'\u1E77', 0x75},  // latin small letter u with circumflex below
  {U'\u1E78', 0x55},  // latin capital letter u with tilde and acute
  {U'\u1E79', 0x75},  // latin small letter u with tilde and acute
  {U'\u1E7A', 0x55},  // latin capital letter u with macron and diaeresis
  {U'\u1E7B', 0x75},  // latin small letter u with macron and diaeresis
  {U'\u1E7C', 0x56},  // latin capital letter v with tilde
  {U'\u1E7D', 0x76},  // latin small letter v with tilde
  {U'\u1E7E', 0x56},  // latin capital letter v with dot below
  {U'\u1E7F', 0x76},  // latin small letter v with dot below
  {U'\u1E80', 0x57},  // latin capital letter w with grave
  {U'\u1E81', 0x77},  // latin small letter w with grave
  {U'\u1E82', 0x57},  // latin capital letter w with acute
  {U'\u1E83', 0x77},  // latin small letter w with acute
  {U'\u1E84', 0x57},  // latin capital letter w with diaeresis
  {U'\u1E85', 0x77},  // latin small letter w with diaeresis
  {U'\u1E86', 0x57},  // latin capital letter w with dot above
  {U'\u1E87', 0x77},  // latin small letter w with dot above
  {U'\u1E88', 0x57},  // latin capital letter w with dot below
  {U'\u1E89', 0x77},  // latin small letter w with dot below
  {U'\u1E8A', 0x58},  // latin capital letter x with dot above
  {U'\u1E8B', 0x78},  // latin small letter x with dot above
  {U'\u1E8C', 0x58},  // latin capital letter x with diaeresis
  {U'\u1E8D', 0x78},  // latin small letter x with diaeresis
  {U'\u1E8E', 0x59},  // latin capital letter y with dot above
  {U'\u1E8F', 0x79},  // latin small letter y with dot above
  {U'\u1E90', 0x5A},  // latin capital letter z with circumflex
  {U'\u1E91', 0x7A},  // latin small letter z with circumflex
  {U'\u1E92', 0x5A},  // latin capital letter z with dot below
  {U'\u1E93', 0x7A},  // latin small letter z with dot below
  {U'\u1E94', 0x5A},  // latin capital letter z with line below
  {U'\u1E95', 0x7A},  // latin small letter z with line below
  {U'\u1E96', 0x68},  // latin small letter h with line below
  {U'\u1E97', 0x74},  // latin small letter t with diaeresis
  {U'\u1E98', 0x77},  // latin small letter w with ring above
  {U'\u1E99', 0x79},  // latin small letter y with ring above
  {U'\u1EA0', 0x41},  // latin capital letter a with dot below
  {U'\u1EA1', 0x61},  // latin small letter a with dot below
  {U'\u1EA2', 0x41},  // latin capital letter a with hook above
  {U'\u1EA3', 0x61},  // latin small letter a with hook above
  {U'\u1EA4', 0x41},  // latin capital letter a with circumflex and acute
  {U'\u1EA5', 0x61},  // latin small letter a with circumflex and acute
  {U'\u1EA6', 0x41},  // latin capital letter a with circumflex and grave
  {U'\u1EA7', 0x61},  // latin small letter a with circumflex and grave
  {U'\u1EA8', 0x41},  // latin capital letter a with circumflex and hook above
  {U'\u1EA9', 0x61},  // latin small letter a with circumflex and hook above
  {U'\u1EAA', 0x41},  // latin capital letter a with circumflex and tilde
  {U'\u1EAB', 0x61},  // latin small letter a with circumflex and tilde
  {U'\u1EAC', 0x41},  // latin capital letter a with circumflex and dot below
  {U'\u1EAD', 0x61},  // latin small letter a with circumflex and dot below
  {U'\u1EAE', 0x41},  // latin capital letter a with breve and acute
  {U'\u1EAF', 0x61},  // latin small letter a with breve and acute
  {U'\u1EB0', 0x41},  // latin capital letter a with breve and grave
  {U'\u1EB1', 0x61},  // latin small letter a with breve and grave
  {U'\u1EB2', 0x41},  // latin capital letter a with breve and hook above
  {U'\u1EB3', 0x61},  // latin small letter a with breve and hook above
  {U'\u1EB4', 0x41},  // latin capital letter a with breve and tilde
  {U'\u1EB5', 0x61},  // latin small letter a with breve and tilde
  {U'\u1EB6', 0x41},  // latin capital letter a with breve and dot below
  {U'\u1EB7', 0x61},  // latin small letter a with breve and dot below
  {U'\u1EB8', 0x45},  // latin capital letter e with dot below
  {U'\u1EB9', 0x65},  // latin small letter e with dot below
  {U'\u1EBA', 0x45},  // latin capital letter e with hook above
  {U'\u1EBB', 0x65},  // latin small letter e with hook above
  {U'\u1EBC', 0x45},  // latin capital letter e with tilde
  {U'\u1EBD', 0x65},  // latin small letter e with tilde
  {U'\u1EBE', 0x45},  // latin capital letter e with circumflex and acute
  {U'\u1EBF', 0x65},  // latin small letter e with circumflex and acute
  {U'\u1EC0', 0x45},  // latin capital letter e with circumflex and grave
  {U'\u1EC1', 0x65},  // latin small letter e with circumflex and grave
  {U'\u1EC2', 0x45},  // latin capital letter e with circumflex and hook above
  {U'\u1EC3', 0x65},  // latin small letter e with circumflex and hook above
  {U'\u1EC4', 0x45},  // latin capital letter e with circumflex and tilde
  {U'\u1EC5', 0x65},  // latin small letter e with circumflex and tilde
  {U'\u1EC6', 0x45},  // latin capital letter e with circumflex and dot below
  {U'\u1EC7', 0x65},  // latin small letter e with circumflex and dot below
  {U'\u1EC8', 0x49},  // latin capital letter i with hook above
  {U'\u1EC9', 0x69},  // latin small letter i with hook above
  {U'\u1ECA', 0x49},  // latin capital letter i with dot below
  {U'\u1ECB', 0x69},  // latin small letter i with dot below
  {U'\u1ECC', 0x4F},  // latin capital letter o with dot below
  {U'\u1ECD', 0x6F},  // latin small letter o with dot below
  {U'\u1ECE', 0x4F},  // latin capital letter o with hook above
  {U'\u1ECF', 0x6F},  // latin small letter o with hook above
  {U'\u1ED0', 0x4F},  // latin capital letter o with circumflex and acute
  {U'\u1ED1', 0x6F},  // latin small letter o with circumflex and acute
  {U'\u1ED2', 0x4F},  // latin capital letter o with circumflex and grave
  {U'\u1ED3', 0x6F},  // latin small letter o with circumflex and grave
  {U'\u1ED4', 0x4F},  // latin capital letter o with circumflex and hook above
  {U'\u1ED5', 0x6F},  // latin small letter o with circumflex and hook above
  {U'\u1ED6', 0x4F},  // latin capital letter o with circumflex and tilde
  {U'\u1ED7', 0x6F},  // latin small letter o with circumflex and tilde
  {U'\u1ED8', 0x4F},  // latin capital letter o with circumflex and dot below
  {U'\u1ED9', 0x6F},  // latin small letter o with circumflex and dot below
  {U'\u1EDA', 0x4F},  // latin capital letter o with horn and acute
  {U'\u1EDB', 0x6F},  // latin small letter o with horn and acute
  {U'\u1EDC', 0x4F},  // latin capital letter o with horn and grave
  {U'\u1EDD', 0x6F},  // latin small letter o with horn and grave
  {U'\u1EDE', 0x4F},  // latin capital letter o with horn and hook above
  {U'\u1EDF', 0x6F},  // latin small letter o with horn and hook above
  {U'\u1EE0', 0x4F},  // latin capital letter o with horn and tilde
  {U'\u1EE1', 0x6F},  // latin small letter o with horn and tilde
  {U'\u1EE2', 0x4F},  // latin capital letter o with horn and dot below
  {U'\u1EE3', 0x6F},  // latin small letter o with horn and dot below
  {U'\u1EE4', 0x55},  // latin capital letter u with dot below
  {U'\u1EE5', 0x75},  // latin small letter u with dot below
  {U'\u1EE6', 0x55},  // latin capital letter u with hook above
  {U'\u1EE7', 0x75},  // latin small letter u with hook above
  {U'\u1EE8', 0x55},  // latin capital letter u with horn and acute
  {U'\u1EE9', 0x75},  // latin small letter u with horn and acute
  {U'\u1EEA', 0x55},  // latin capital letter u with horn and grave
  {U'\u1EEB', 0x75},  // latin small letter u with horn and grave
  {U'\u1EEC', 0x55},  // latin capital letter u with horn and hook above
  {U'\u1EED', 0x75},  // latin small letter u with horn and hook above
  {U'\u1EEE', 0x55},  // latin capital letter u with horn and tilde
  {U'\u1EEF', 0x75},  // latin small letter u with horn and tilde
  {U'\u1EF0', 0x55},  // latin capital letter u with horn and dot below
  {U'\u1EF1', 0x75},  // latin small letter u with horn and dot below
  {U'\u1EF2', 0x59},  // latin capital letter y with grave
  {U'\u1EF3', 0x79},  // latin small letter y with grave
  {U'\u1EF4', 0x59},  // latin capital letter y with dot below
  {U'\u1EF5', 0x79},  // latin small letter y with dot below
  {U'\u1EF6', 0x59},  // latin capital letter y with hook above
  {U'\u1EF7', 0x79},  // latin small letter y with hook above
  {U'\u1EF8', 0x59},  // latin capital letter y with tilde
  {U'\u1EF9', 0x79},  // latin small letter y with tilde
  {U'\u2000', 0x20},  // en quad
  {U'\u2001', 0x20},  // em quad
  {U'\u2002', 0x20},  // en space
  {U'\u2003', 0x20},  // em space
  {U'\u2004', 0x20},  // three-per-em space
  {U'\u2005', 0x20},  // four-per-em space
  {U'\u2006', 0x20},  // six-per-em space
  {U'\u2007', 0x20},  // figure space
  {U'\u2008', 0x20},  // punctuation space
  {U'\u2009', 0x20},  // thin space
  {U'\u200A', 0x20},  // hair space
  {U'\u2010', 0x2D},  // hyphen
  {U'\u2011', 0x2D},  // non-breaking hyphen
  {U'\u2012', 0x2D},  // figure dash
  {U'\u2013', 0x2D},  // en dash
  {U'\u2014', 0x2D},  // em dash
  {U'\u2015', 0x2D},  // horizontal bar
  {U'\u2018', 0x27},  // left single quotation mark
  {U'\u2019', 0x27},  // right single quotation mark
  {U'\u201A', 0x27},  // single low-9 quotation mark
  {U'\u201B', 0x27},  // single high-reversed-9 quotation mark
  {U'\u201C', 0x22},  // left double quotation mark
  {U'\u201D', 0x22},  // right double quotation mark
  {U'\u201E', 0x22},  // double low-9 quotation mark
  {U'\u201F', 0x22},  // double high-reversed-9 quotation mark
  {U'\u2023', 0x10},  // triangular bullet
  {U'\u202F', 0x20},  // narrow no-break space
  {U'\u2032', 0x27},  // prime
  {U'\u2033', 0x22},  // double prime
  {U'\u2039', 0x3C},  // single left-pointing angle quotation mark
  {U'\u203A', 0x3E},  // single right-pointing angle quotation mark
  {U'\u2043', 0x2D},  // hyphen bullet
  {U'\u2044', 0x2F},  // fraction slash
  {U'\u205F', 0x20},  // medium mathematical space
  {U'\u2126', 0xEA},  // ohm sign
  {U'\u21D0', 0x1B},  // leftwards double arrow
  {U'\u21D1', 0x18},  // upwards double arrow
  {U'\u21D2', 0x1A},  // rightwards double arrow
  {U'\u21D3', 0x19},  // downwards double arrow
  {U'\u21D4', 0x1D},  // left right double arrow
  {U'\u21D5', 0x12},  // up down double arrow
  {U'\u21E0', 0x1B},  // leftwards dashed arrow
  {U'\u21E1', 0x18},  // upwards dashed arrow
  {U'\u21E2', 0x1A},  // rightwards dashed arrow
  {U'\u21E3', 0x19},  // downwards dashed arrow
  {U'\u2205', 0xED},  // empty set
  {U'\u2208', 0xEE},  // element of
  {U'\u220A', 0xEE},  // small element of
  {U'\u2211', 0xE4},  // n-ary summation
  {U'\u2212', 0x2D},  // minus sign
  {U'\u2215', 0x2F},  // division slash
  {U'\u2216', 0x5C},  // set minus
  {U'\u2217', 0x2A},  // asterisk operator
  {U'\u2223', 0x7C},  // divides
  {U'\u22C5', 0xFA},  // dot operator
  {U'\u23F4', 0x11},  // black medium left-pointing triangle
  {U'\u23F5', 0x10},  // black medium right-pointing triangle
  {U'\u23F6', 0x1E},  // black medium up-pointing triangle
  {U'\u23F7', 0x1F},  // black medium down-pointing triangle
  {U'\u2501', 0xC4},  // box drawings heavy horizontal
  {U'\u2503', 0xB3},  // box drawings heavy vertical
  {U'\u2504', 0xC4},  // box drawings light triple dash horizontal
  {U'\u2505', 0xC4},  // box drawings heavy triple dash horizontal
  {U'\u2506', 0xB3},  // box drawings light triple dash vertical
  {U'\u2507', 0xB3},  // box drawings heavy triple dash vertical
  {U'\u2508', 0xC4},  // box drawings light quadruple dash horizontal
  {U'\u2509', 0xC4},  // box drawings heavy quadruple dash horizontal
  {U'\u250A', 0xB3},  // box drawings light quadruple dash vertical
  {U'\u250B', 0xB3},  // box drawings heavy quadruple dash vertical
  {U'\u250D', 0xDA},  // box drawings down light and right heavy
  {U'\u250E', 0xDA},  // box drawings down heavy and right light
  {U'\u250F', 0xDA},  // box drawings heavy down and right
  {U'\u2511', 0xBF},  // box drawings down light and left heavy
  {U'\u2512', 0xBF},  // box drawings down heavy and left light
  {U'\u2513', 0xBF},  // box drawings heavy down and left
  {U'\u2515', 0xC0},  // box drawings up light and right heavy
  {U'\u2516', 0xC0},  // box drawings up heavy and right light
  {U'\u2517', 0xC0},  // box drawings heavy up and right
  {U'\u2519', 0xD9},  // box drawings up light and left heavy
  {U'\u251A', 0xD9},  // box drawings up heavy and left light
  {U'\u251B', 0xD9},  // box drawings heavy up and left
  {U'\u251D', 0xC3},  // box drawings vertical light and right heavy
  {U'\u251E', 0xC3},  // box drawings up heavy and right down light
  {U'\u251F', 0xC3},  // box drawings down heavy and right up light
  {U'\u2520', 0xC3},  // box drawings vertical heavy and right light
  {U'\u2521', 0xC3},  // box drawings down light and right up heavy
  {U'\u2522', 0xC3},  // box drawings up light and right down heavy
  {U'\u2523', 0xC3},  // box drawings heavy vertical and right
  {U'\u2525', 0xB4},  // box drawings vertical light and left heavy
  {U'\u2526', 0xB4},  // box drawings up heavy and left down light
  {U'\u2527', 0xB4},  // box drawings down heavy and left up light
  {U'\u2528', 0xB4},  // box drawings vertical heavy and left light
  {U'\u2529', 0xB4},  // box drawings down light and left up heavy
  {U'\u252A', 0xB4},  // box drawings up light and left down heavy
  {U'\u252B', 0xB4},  // box drawings heavy vertical and left
  {U'\u252D', 0xC2},  // box drawings left heavy and right down light
  {U'\u252E', 0xC2},  // box drawings right heavy and left down light
  {U'\u252F', 0xC2},  // box drawings down light and horizontal heavy
  {U'\u2530', 0xC2},  // box drawings down heavy and horizontal light
  {U'\u2531', 0xC2},  // box drawings right light and left down heavy
  {U'\u2532', 0xC2},  // box drawings left light and right down heavy
  {U'\u2533', 0xC2},  // box drawings heavy down and horizontal
  {U'\u2535', 0xC1},  // box drawings left heavy and right up light
  {U'\u2536', 0xC1},  // box drawings right heavy and left up light
  {U'\u2537', 0xC1},  // box drawings up light and horizontal heavy
  {U'\u2538', 0xC1},  // box drawings up heavy and horizontal light
  {U'\u2539', 0xC1},  // box drawings right light and left up heavy
  {U'\u253A', 0xC1},  // box drawings left light and right up heavy
  {U'\u253B', 0xC1},  // box drawings heavy up and horizontal
  {U'\u253D', 0xC5},  // box drawings left heavy and right vertical light
  {U'\u253E', 0xC5},  // box drawings right heavy and left vertical light
  {U'\u253F', 0xC5},  // box drawings vertical light and horizontal heavy
  {U'\u2540', 0xC5},  // box drawings up heavy and down horizontal light
  {U'\u2541', 0xC5},  // box drawings down heavy and up horizontal light
  {U'\u2542', 0xC5},  // box drawings vertical heavy and horizontal light
  {U'\u2543', 0xC5},  // box drawings left up heavy and right down light
  {U'\u2544', 0xC5},  // box drawings right up heavy and left down light
  {U'\u2545', 0xC5},  // box drawings left down heavy and right up light
  {U'\u2546', 0xC5},  // box drawings right down heavy and left up light
  {U'\u2547', 0xC5},  // box drawings down light and up horizontal heavy
  {U'\u2548', 0xC5},  // box drawings up light and down horizontal heavy
  {U'\u2549', 0xC5},  // box drawings right light and left vertical heavy
  {U'\u254A', 0xC5},  // box drawings left light and right vertical heavy
  {U'\u254B', 0xC5},  // box drawings heavy vertical and horizontal
  {U'\u254C', 0xC4},  // box drawings light double dash horizontal
  {U'\u254D', 0xC4},  // box drawings heavy double dash horizontal
  {U'\u254E', 0xB3},  // box drawings light double dash vertical
  {U'\u254F', 0xB3},  // box drawings heavy double dash vertical
  {U'\u256D', 0xDA},  // box drawings light arc down and right
  {U'\u256E', 0xBF},  // box drawings light arc down and left
  {U'\u256F', 0xD9},  // box drawings light arc up and left
  {U'\u2570', 0xC0},  // box drawings light arc up and right
  {U'\u2571', 0x2F},  // box drawings light diagonal upper right to lower left
  {U'\u2572', 0x5C},  // box drawings light diagonal upper left to lower right
  {U'\u2573', 0x58},  // box drawings light diagonal cross
  {U'\u2574', 0xC4},  // box drawings light left
  {U'\u2575', 0xB3},  // box drawings light up
  {U'\u2576', 0xC4},  // box drawings light right
  {U'\u2577', 0xB3},  // box drawings light down
  {U'\u2578', 0xC4},  // box drawings heavy left
  {U'\u2579', 0xB3},  // box drawings heavy up
  {U'\u257A', 0xC4},  // box drawings heavy right
  {U'\u257B', 0xB3},  // box drawings heavy down
  {U'\u257C', 0xC4},  // box drawings light left and heavy right
  {U'\u257D', 0xB3},  // box drawings light up and heavy down
  {U'\u257E', 0xC4},  // box drawings heavy left and light right
  {U'\u257F', 0xB3},  // box drawings heavy up and light down
  {U'\u2581', 0x5F},  // lower one eighth block
  {U'\u2582', 0xDC},  // lower one quarter block
  {U'\u2583', 0xDC},  // lower three eighths block
  {U'\u2585', 0xDC},  // lower five eighths block
  {U'\u2586', 0xDB},  // lower three quarters block
  {U'\u2587', 0xDB},  // lower seven eighths block
  {U'\u2589', 0xDB},  // left seven eighths block
  {U'\u258A', 0xDB},  // left three quarters block
  {U'\u258B', 0xDD},  // left five eighths block
  {U'\u258D', 0xDD},  // left three eighths block
  {U'\u258E', 0xDD},  // left one quarter block
  {U'\u258F', 0xDD},  // left one eighth block
  {U'\u2594', 0xDF},  // upper one eighth block
  {U'\u2595', 0xDE},  // right one eighth block
  {U'\u2596', 0xDC},  // quadrant lower left
  {U'\u2597', 0xDC},  // quadrant lower right
  {U'\u2598', 0xDF},  // quadrant upper left
  {U'\u2599', 0xDB},  // quadrant upper left and lower left and lower right
  {U'\u259A', 0xB1},  // quadrant upper left and lower right
  {U'\u259B', 0xDB},  // quadrant upper left and upper right and lower left
  {U'\u259C', 0xDB},  // quadrant upper left and upper right and lower right
  {U'\u259D', 0xDF},  // quadrant upper right
  {U'\u259E', 0xB1},  // quadrant upper right and lower left
  {U'\u259F', 0xDB},  // quadrant upper right and lower left and lower right
  {U'\u25A1', 0xFE},  // white square
  {U'\u25AA', 0xFE},  // black small square
  {U'\u25AB', 0xFE},  // white small square
  {U'\u25B3', 0x1E},  // white up-pointing triangle
  {U'\u25B4', 0x1E},  // black up-pointing small triangle
  {U'\u25B5', 0x1E},  // white up-pointing small triangle
  {U'\u25B6', 0x10},  // black right-pointing triangle
  {U'\u25B7', 0x10},  // white right-pointing triangle
  {U'\u25B8', 0x10},  // black right-pointing small triangle
  {U'\u25B9', 0x10},  // white right-pointing small triangle
  {U'\u25BB', 0x10},  // white right-pointing pointer
  {U'\u25BD', 0x1F},  // white down-pointing triangle
  {U'\u25BE', 0x1F},  // black down-pointing small triangle
  {U'\u25BF', 0x1F},  // white down-pointing small triangle
  {U'\u25C0', 0x11},  // black left-pointing triangle
  {U'\u25C1', 0x11},  // white left-pointing triangle
  {U'\u25C2', 0x11},  // black left-pointing small triangle
  {U'\u25C3', 0x11},  // white left-pointing small triangle
  {U'\u25C5', 0x11},  // white left-pointing pointer
  {U'\u25C6', 0x04},  // black diamond
  {U'\u25C7', 0x04},  // white diamond
  {U'\u25CF', 0x07},  // black circle
  {U'\u25E6', 0x09},  // white bullet
  {U'\u25FC', 0xFE},  // black medium square
  {U'\u25FE', 0xFE},  // black medium small square
  {U'\u2605', 0x2A},  // black star
  {U'\u2606', 0x2A},  // white star
  {U'\u2661', 0x03},  // white heart suit
  {U'\u2662', 0x04},  // white diamond suit
  {U'\u2664', 0x06},  // white spade suit
  {U'\u2667', 0x05},  // white club suit
  {U'\u2669', 0x0D},  // quarter note
  {U'\u266C', 0x0E},  // beamed sixteenth notes
  {U'\u2794', 0x1A},  // heavy wide-headed rightwards arrow
  {U'\u279C', 0x1A},  // heavy round-tipped rightwards arrow
  {U'\u27A1', 0x1A},  // black rightwards arrow
  {U'\u27F5', 0x1B},  // long leftwards arrow
  {U'\u27F6', 0x1A},  // long rightwards arrow
  {U'\u27F7', 0x1D},  // long left right arrow
  {U'\u27F8', 0x1B},  // long leftwards double arrow
  {U'\u27F9', 0x1A},  // long rightwards double arrow
  {U'\u27FA', 0x1D},  // long left right double arrow
  {U'\u2B05', 0x1B},  // leftwards black arrow
  {U'\u2B06', 0x18},  // upwards black arrow
  {U'\u2B07', 0x19},  // downwards black arrow
  {U'\u2B0C', 0x1D},  // left right black arrow
  {U'\u2B0D', 0x12},  // up down black arrow
}};
static_assert(std::is_sorted(kNearGlyphs.begin(), kNearGlyphs.end(),
                             [](const NearGlyph& a, const NearGlyph& b) { return a.character < b.character; }));
static_assert(std::adjacent_find(kNearGlyphs.begin(), kNearGlyphs.end(), [](const NearGlyph& a, const NearGlyph& b) {
                return a.character == b.character;
              }) == kNearGlyphs.end());

}  // namespace

std::span<const NearGlyph> NearGlyphs() { return kNearGlyphs; }

std::optional<std::uint8_t> GlyphFor(char32_t character) {
  if (const std::optional<std::uint8_t> exact = slidaroo::UnicodeToCodePage437(character)) return exact;
  const auto found = std::lower_bound(kNearGlyphs.begin(), kNearGlyphs.end(), character,
                                      [](const NearGlyph& g, char32_t c) { return g.character < c; });
  if (found != kNearGlyphs.end() && found->character == character) return found->byte;
  return std::nullopt;
}

std::optional<std::uint8_t> GlyphWithMark(std::uint8_t base, char32_t mark) {
  // The accented letters of code page 437, as a letter and a combining mark.
  static constexpr struct {
    char letter;
    char32_t mark;
    char32_t composed;
  } kMarked[] = {
      {'A', 0x0308, U'Ä'}, {'A', 0x030A, U'Å'}, {'C', 0x0327, U'Ç'}, {'E', 0x0301, U'É'}, {'N', 0x0303, U'Ñ'},
      {'O', 0x0308, U'Ö'}, {'U', 0x0308, U'Ü'}, {'a', 0x0300, U'à'}, {'a', 0x0301, U'á'}, {'a', 0x0302, U'â'},
      {'a', 0x0308, U'ä'}, {'a', 0x030A, U'å'}, {'c', 0x0327, U'ç'}, {'e', 0x0300, U'è'}, {'e', 0x0301, U'é'},
      {'e', 0x0302, U'ê'}, {'e', 0x0308, U'ë'}, {'i', 0x0300, U'ì'}, {'i', 0x0301, U'í'}, {'i', 0x0302, U'î'},
      {'i', 0x0308, U'ï'}, {'n', 0x0303, U'ñ'}, {'o', 0x0300, U'ò'}, {'o', 0x0301, U'ó'}, {'o', 0x0302, U'ô'},
      {'o', 0x0308, U'ö'}, {'u', 0x0300, U'ù'}, {'u', 0x0301, U'ú'}, {'u', 0x0302, U'û'}, {'u', 0x0308, U'ü'},
      {'y', 0x0308, U'ÿ'},
  };
  for (const auto& m : kMarked)
    if (static_cast<std::uint8_t>(m.letter) == base && m.mark == mark) return slidaroo::UnicodeToCodePage437(m.composed);
  return std::nullopt;
}

PlacedText PlaceText(std::string_view utf8) {
  PlacedText placed;
  auto unplaced = [&](std::optional<char32_t> character, std::uint8_t byte) {
    if (placed.replaced++ == 0) {
      placed.firstColumn = placed.bytes.size();
      placed.firstCharacter = character;
      placed.brokenByte = byte;
    }
    placed.bytes += '?';
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= utf8.size();
    char32_t c = lead & (length <= 1 ? 0x7F : 0x7F >> length);
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) valid = false;
    if (!valid) {
      unplaced(std::nullopt, lead);
      ++i;
      continue;
    }
    i += length;
    if (!placed.bytes.empty()) {
      if (const std::optional<std::uint8_t> marked = GlyphWithMark(static_cast<std::uint8_t>(placed.bytes.back()), c)) {
        placed.bytes.back() = static_cast<char>(*marked);
        continue;
      }
    }
    if (const std::optional<std::uint8_t> byte = GlyphFor(c)) placed.bytes += static_cast<char>(*byte);
    else unplaced(c, 0);
  }
  return placed;
}

}  // namespace slidekit
