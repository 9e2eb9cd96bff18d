#!/usr/bin/env python3
"""Plays a video in a real browser's <video> element (headless Chromium,
driven by chromedriver through Selenium), from its start to its end, and
prints one line: "ended DURATION FRAMES WIDTH HEIGHT" (the element's duration
in seconds, the frames it decoded, the picture's size), or "error ..." when
the browser could not play it. The last frame, as the element shows it at its
end, is written to OUT.png (RGB).

Usage: play_video.py VIDEO OUT.png"""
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

PAGE = """<!doctype html><meta charset="utf-8"><title>video</title><body>
<video id="video" muted playsinline></video>
<script>
const video = document.getElementById('video');
video.addEventListener('ended', () => {
  const canvas = document.createElement('canvas');
  canvas.width = video.videoWidth;
  canvas.height = video.videoHeight;
  canvas.getContext('2d').drawImage(video, 0, 0);
  const quality = video.getVideoPlaybackQuality();
  window.played = {ended: true, duration: video.duration, frames: quality.totalVideoFrames,
                   width: video.videoWidth, height: video.videoHeight, picture: canvas.toDataURL('image/png')};
});
video.addEventListener('error', () => {
  window.played = {ended: false, error: video.error ? video.error.code + ' ' + video.error.message : 'unknown'};
});
</script></body>"""


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--force-color-profile=srgb", "--disable-dev-shm-usage",
                 "--autoplay-policy=no-user-gesture-required",
                 # The page reads back the picture of a video beside it.
                 "--allow-file-access-from-files"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def main():
    video, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as profile, tempfile.TemporaryDirectory() as pages:
        page = os.path.join(pages, "play.html")
        with open(page, "w") as f:
            f.write(PAGE)
        driver = browser(profile)
        try:
            driver.get("file://" + page)
            driver.execute_script("const v = document.getElementById('video'); v.src = arguments[0]; v.play();",
                                  "file://" + video)
            end = time.monotonic() + 90
            played = None
            while time.monotonic() < end and not played:
                played = driver.execute_script("return window.played || null")
                time.sleep(0.05)
        finally:
            driver.quit()
    if not played:
        print("error the video did not end within 90 seconds")
        return
    if not played["ended"]:
        print("error", played["error"])
        return
    png = base64.b64decode(played["picture"].split(",", 1)[1])
    Image.open(io.BytesIO(png)).convert("RGB").save(out)
    print("ended %.3f %d %d %d" % (played["duration"], played["frames"], played["width"], played["height"]))


if __name__ == "__main__":
    main()
