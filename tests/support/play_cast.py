#!/usr/bin/env python3
"""Plays a terminal recording in the web player of recordings from the npm
registry (asciinema-player), in headless Chromium driven by chromedriver
through Selenium, and prints the text the player shows at each moment given:
for each, a line "at SECONDS", then the terminal's rows, each as "|TEXT|"
(every column, blanks included).

Usage: play_cast.py NODE_MODULES FILE.cast SECONDS..."""
import json
import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Each row of the player's text layer is a span of spans, each at the column
# its --offset says; a column no span covers is a blank.
READ_ROWS = """
const [seconds, done] = arguments;
(async () => {
  await window.player.seek(seconds);
  await new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 50)));
  const rows = [...document.querySelectorAll('.ap-term-text .ap-row')].map(row => {
    const cells = Array(window.castColumns).fill(' ');
    for (const span of row.children) {
      const offset = parseInt(span.style.getPropertyValue('--offset'), 10) || 0;
      [...span.textContent].forEach((ch, k) => { if (offset + k < cells.length) cells[offset + k] = ch; });
    }
    return cells.join('');
  });
  done(JSON.stringify(rows));
})().catch(error => done(JSON.stringify({error: String(error)})));
"""


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1200,900", "--disable-dev-shm-usage"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def main():
    modules, cast_path, moments = sys.argv[1], sys.argv[2], [float(s) for s in sys.argv[3:]]
    bundle = os.path.join(os.path.abspath(modules), "asciinema-player", "dist", "bundle")
    with open(cast_path, encoding="utf-8") as f:
        cast = f.read()
    columns = json.loads(cast.split("\n", 1)[0])["width"]
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "player.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write("<!doctype html><meta charset='utf-8'>"
                    "<link rel='stylesheet' href='file://%s/asciinema-player.css'>"
                    "<div id='player'></div><script src='file://%s/asciinema-player.js'></script>" % (bundle, bundle))
        driver = browser(os.path.join(folder, "profile"))
        try:
            driver.set_script_timeout(60)
            driver.get("file://" + page)
            driver.execute_async_script("""
              const [cast, columns, done] = arguments;
              window.castColumns = columns;
              window.player = AsciinemaPlayer.create({data: cast}, document.getElementById('player'),
                                                     {autoPlay: false, preload: true});
              done();""", cast, columns)
            for seconds in moments:
                rows = json.loads(driver.execute_async_script(READ_ROWS, seconds))
                if isinstance(rows, dict):
                    raise RuntimeError(rows["error"])
                print("at %.6f" % seconds)
                for row in rows:
                    print("|%s|" % row)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
