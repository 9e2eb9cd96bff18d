#!/usr/bin/env python3
"""Plays a show's web page in a real browser (headless Chromium, driven by
chromedriver through Selenium): one browser for all the steps given.

Usage: browse_show.py PAGE OUT_DIR STEP...
Steps:
  open[:FRAGMENT]    load the page afresh (with #FRAGMENT)
  page:PATH          the page that later steps open
  shot:NAME          the canvas as the page shows it, to OUT_DIR/NAME.png (RGB)
  key:KEY            a key typed: one character, or PAGE_UP, HOME, F1, ESCAPE, SPACE,
                     PAGE_DOWN, END, ENTER, SHIFT
  click              a click on the page
  state              prints "state FRAME MODE", as the page says
  until:FRAME        waits until the page shows FRAME (a minute at most) and prints
                     "after SECONDS FRAME", the seconds since the last open
  size:WxH           the viewport W x H CSS pixels, one device pixel each, a mouse
  phone:WxH          the viewport of a phone: W x H CSS pixels, three device pixels
                     each, touch instead of a mouse
  layout             prints "layout VW VH LEFT TOP WIDTH HEIGHT SCALE RENDERING": the
                     viewport, the canvas's box in it (CSS pixels), the page's scale
                     ("fit" or the whole scale) and the canvas's image-rendering
  errors             prints "errors N", the errors the page's script has raised
"""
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
        "return [window.innerWidth, window.innerHeight, r.left, r.top, r.width, r.height,"
        " document.body.getAttribute('data-scale'), getComputedStyle(c).imageRendering];")
    print("layout %d %d %.3f %.3f %.3f %.3f %s %s" % tuple(box), flush=True)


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
                    png = driver.find_element(By.ID, "screen").screenshot_as_png
                    Image.open(io.BytesIO(png)).convert("RGB").save(os.path.join(out_dir, arg + ".png"))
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
                else:
                    raise RuntimeError("unknown step " + step)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
