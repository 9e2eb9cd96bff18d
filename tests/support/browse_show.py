#!/usr/bin/env python3
"""Plays a show's web page in a real browser (headless Chromium, driven by
chromedriver through Selenium): one browser for all the steps given.

Usage: browse_show.py PAGE OUT_DIR STEP...
Steps:
  open[:FRAGMENT]    load the page afresh (with #FRAGMENT)
  page:PATH          the page that later steps open
  shot:NAME          the canvas as the page shows it, to OUT_DIR/NAME.png (RGB), in
                     device pixels
  key:KEY            a key typed: one character, or PAGE_UP, HOME, F1, ESCAPE, SPACE,
                     PAGE_DOWN, END, ENTER, SHIFT
  click              a click on the page
  state              prints "state FRAME MODE", as the page says
  until:FRAME        waits until the page shows FRAME (a minute at most) and prints
                     "after SECONDS FRAME", the seconds since the last open
  size:WxH           the viewport W x H CSS pixels, one device pixel each, a mouse
  phone:WxH          the viewport of a phone: W x H CSS pixels, three device pixels
                     each, touch instead of a mouse
  layout             prints "layout VW VH LEFT TOP WIDTH HEIGHT SCALE RENDERING RATIO":
                     the room for the picture (the viewport above the control bar),
                     the canvas's box in it (CSS pixels), the page's scale ("fit" or
                     the whole scale), the canvas's image-rendering
                     and the device pixels a CSS pixel
  errors             prints "errors N", the errors the page's script has raised
  move               the mouse moved over the page
  bar                prints "bar VISIBILITY TOP MENU PAUSED LOOPING FULL": whether the
                     control bar shows, its top (CSS pixels), the screen its menu
                     names, whether its pause and loop buttons are pressed, and
                     "full" when the page is full screen, else "window"
  press:ID           a click on the control ID (back, freeze, next, help, full, loop)
  choose:TEXT        the screen TEXT chosen in the bar's menu ("Banner", "3 / 9")
  tab                the Tab key; prints "focus NAME", the accessible name of the
                     element then focused (its aria-label), or "focus none"
  swipe:WAY          a finger drawn across the picture: left, right, or tap (in place)
  note               prints "note LINES TEXT", the page's notice and the lines it takes
                     on the page ("note 0" when it says nothing)
  elements           prints "elements SCRIPTS IMAGES", the script and img elements
  wait:SECONDS       waits that long
  ax:NAME            Chromium's accessibility tree: the text of its nodes, in order,
                     to OUT_DIR/NAME.txt, a line each; prints "ax LIVE", the live
                     regions' kinds ("polite"), or "ax none"
  copy:NAME          the text layer over the picture selected whole, as a copy takes
                     it, to OUT_DIR/NAME.txt
  find:WORD          the browser's find; prints "find WORD FOUND WHERE", WHERE the id of
                     the element holding what it selected
"""
import base64
import io
import os
import shutil
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

KEYS = {"PAGE_UP": Keys.PAGE_UP, "HOME": Keys.HOME, "F1": Keys.F1, "ESCAPE": Keys.ESCAPE, "SPACE": Keys.SPACE,
        "PAGE_DOWN": Keys.PAGE_DOWN, "END": Keys.END, "ENTER": Keys.ENTER, "SHIFT": Keys.SHIFT}


def wait_until(condition, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    raise RuntimeError("the page did not get there in %d seconds" % seconds)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1000,700", "--force-device-scale-factor=1", "--force-color-profile=srgb",
                 "--hide-scrollbars", "--disable-dev-shm-usage"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def set_viewport(driver, size, phone):
    width, height = (int(n) for n in size.split("x"))
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 3 if phone else 1, "mobile": phone})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5 if phone else 1})
    # (A page with no viewport of its own, as the blank one, is wider on a phone.)
    if driver.execute_script("return !!document.querySelector('meta[name=viewport]')"):
        wait_until(lambda: driver.execute_script("return [window.innerWidth, window.innerHeight]") == [width, height])
    # Two frames, for the page to take the resize.
    driver.execute_async_script("var done = arguments[0]; requestAnimationFrame(function () { requestAnimationFrame(done); });")


def print_layout(driver):
    box = driver.execute_script(
        "var c = document.getElementById('screen'), r = c.getBoundingClientRect();"
        "var bar = document.getElementById('controls');"
        "return [window.innerWidth, bar ? bar.getBoundingClientRect().top : window.innerHeight,"
        " r.left, r.top, r.width, r.height,"
        " document.body.getAttribute('data-scale'), getComputedStyle(c).imageRendering, devicePixelRatio];")
    print("layout %d %.3f %.3f %.3f %.3f %.3f %s %s %g" % tuple(box), flush=True)


def swipe(driver, way):
    x, y = driver.execute_script(
        "var r = document.getElementById('screen').getBoundingClientRect();"
        "return [r.left + r.width / 2, r.top + r.height / 2];")
    to = {"left": x - 150, "right": x + 150, "tap": x}[way]
    touch = lambda kind, at: driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [] if kind == "touchEnd" else [{"x": at, "y": y}]})
    touch("touchStart", x)
    for k in range(1, 6):
        touch("touchMove", x + (to - x) * k / 5)
    touch("touchEnd", to)


def main():
    page, out_dir, steps = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            opened = time.monotonic()
            for step in steps:
                kind, _, arg = step.partition(":")
                if kind == "page":
                    page = os.path.abspath(arg)
                elif kind == "open":
                    driver.get("about:blank")
                    driver.get("file://" + page + ("#" + arg if arg else ""))
                    opened = time.monotonic()
                    wait_until(lambda: driver.execute_script("return document.body && document.body.getAttribute('data-ready')") == "1")
                elif kind == "shot":
                    # The viewport as drawn, cut at the canvas's box in device pixels.
                    box = driver.execute_script(
                        "var r = document.getElementById('screen').getBoundingClientRect(), k = devicePixelRatio;"
                        "return [r.left * k, r.top * k, r.right * k, r.bottom * k].map(Math.round);")
                    png = base64.b64decode(driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"])
                    Image.open(io.BytesIO(png)).convert("RGB").crop(tuple(box)).save(os.path.join(out_dir, arg + ".png"))
                elif kind == "key":
                    ActionChains(driver).send_keys(KEYS.get(arg, arg)).perform()
                elif kind == "click":
                    ActionChains(driver).move_to_element(driver.find_element(By.ID, "screen")).click().perform()
                elif kind == "state":
                    frame = driver.execute_script("return document.body.getAttribute('data-frame')")
                    mode = driver.execute_script("return document.body.getAttribute('data-mode')")
                    print("state", frame, mode, flush=True)
                elif kind == "until":
                    wait_until(lambda: driver.execute_script("return document.body.getAttribute('data-frame')") == arg, 60)
                    print("after %.3f %s" % (time.monotonic() - opened, arg), flush=True)
                elif kind in ("size", "phone"):
                    set_viewport(driver, arg, kind == "phone")
                elif kind == "layout":
                    print_layout(driver)
                elif kind == "errors":
                    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
                    for entry in errors:
                        print(entry["message"], file=sys.stderr)
                    print("errors", len(errors), flush=True)
                elif kind == "move":
                    ActionChains(driver).move_to_element_with_offset(driver.find_element(By.TAG_NAME, "body"), 5, 5) \
                        .move_by_offset(10, 10).perform()
                elif kind == "bar":
                    print("bar %s %.0f %s %s %s %s" % tuple(driver.execute_script(
                        "var b = document.getElementById('controls'), m = document.getElementById('goto');"
                        "return [getComputedStyle(b).visibility, b.getBoundingClientRect().top,"
                        " (m.selectedOptions[0] ? m.selectedOptions[0].textContent : '-').replace(/ /g, ''),"
                        " document.getElementById('freeze').getAttribute('aria-pressed'),"
                        " document.getElementById('loop').getAttribute('aria-pressed'),"
                        " document.fullscreenElement ? 'full' : 'window'];")), flush=True)
                elif kind == "fits":
                    # Whether every control lies whole inside the viewport's width.
                    print("fits %d" % driver.execute_script(
                        "var w = window.innerWidth;"
                        "return Array.from(document.querySelectorAll('#controls button, #controls select'))"
                        ".every(function (e) { var r = e.getBoundingClientRect(); return r.left >= 0 && r.right <= w; })"
                        " ? 1 : 0;"), flush=True)
                elif kind == "press":
                    ActionChains(driver).move_to_element(driver.find_element(By.ID, arg)).click().perform()
                elif kind == "choose":
                    Select(driver.find_element(By.ID, "goto")).select_by_visible_text(arg)
                elif kind == "tab":
                    ActionChains(driver).send_keys(Keys.TAB).perform()
                    name = driver.execute_script(
                        "var e = document.activeElement;"
                        "return e && e !== document.body ? e.getAttribute('aria-label') || e.tagName : 'none';")
                    print("focus", name, flush=True)
                elif kind == "swipe":
                    swipe(driver, arg)
                elif kind == "note":
                    lines, text = driver.execute_script(
                        "var n = document.getElementById('note'), range = document.createRange(), tops = {};"
                        "range.selectNodeContents(n);"
                        "Array.prototype.forEach.call(range.getClientRects(), function (r) { tops[Math.round(r.top)] = 1; });"
                        "return [Object.keys(tops).length, n.textContent];")
                    print(("note %d %s" % (lines, text)).strip(), flush=True)
                elif kind == "elements":
                    print("elements %d %d" % tuple(driver.execute_script(
                        "return [document.scripts.length, document.images.length];")), flush=True)
                elif kind == "ax":
                    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
                    texts, live = [], []
                    for node in nodes:
                        if node.get("ignored"):
                            continue
                        if node.get("role", {}).get("value") in ("StaticText", "InlineTextBox"):
                            continue_text = node.get("name", {}).get("value", "")
                            if node["role"]["value"] == "StaticText" and continue_text:
                                texts.append(continue_text)
                        for prop in node.get("properties", []):
                            if prop["name"] == "live" and prop["value"]["value"] != "off":
                                live.append(prop["value"]["value"])
                    with open(os.path.join(out_dir, arg + ".txt"), "w", encoding="utf-8") as out:
                        out.write("\n".join(texts) + "\n")
                    print("ax", " ".join(sorted(set(live))) or "none", flush=True)
                elif kind == "copy":
                    copied = driver.execute_script(
                        "var range = document.createRange(), s = window.getSelection();"
                        "range.selectNodeContents(document.getElementById('text'));"
                        "s.removeAllRanges(); s.addRange(range); var t = s.toString(); s.removeAllRanges(); return t;")
                    with open(os.path.join(out_dir, arg + ".txt"), "w", encoding="utf-8") as out:
                        out.write(copied)
                elif kind == "find":
                    found, where = driver.execute_script(
                        "window.getSelection().removeAllRanges();"
                        "var found = window.find(arguments[0], true, false, true), s = window.getSelection();"
                        "var node = s.anchorNode && (s.anchorNode.nodeType === 1 ? s.anchorNode : s.anchorNode.parentNode);"
                        "var where = node && node.closest('[id]') ? node.closest('[id]').id : 'none';"
                        "s.removeAllRanges(); return [found, where];", arg)
                    print("find", arg, "true" if found else "false", where, flush=True)
                elif kind == "wait":
                    time.sleep(float(arg))
                else:
                    raise RuntimeError("unknown step " + step)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
