// Link-time additions to the runtime's JavaScript (scripts/build-web.sh passes this file to the linker).
mergeInto(LibraryManager.library, {
  // The drawing buffer follows the screen's pixels up to twice the page's CSS pixels: a phone at 3x
  // then fills 4 pixels where it would fill 9, which it cannot tell apart at arm's length, and the
  // frame costs less than half. SDL asks this for the canvas' size and for every resize.
  emscripten_get_device_pixel_ratio: function () {
    var r = (typeof devicePixelRatio === "number" && devicePixelRatio) || 1;
    return Math.min(r, 2);
  },
});
