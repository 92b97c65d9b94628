// Link-time additions to the runtime's JavaScript (scripts/build-web.sh passes this file to the linker).
mergeInto(LibraryManager.library, {
  // The drawing buffer's pixels per CSS pixel: the page's choice (web/index.html lowers it while
  // frames miss their time), never more than the screen has. SDL asks this for the canvas' size on
  // every resize.
  emscripten_get_device_pixel_ratio: function () {
    var r = (typeof devicePixelRatio === "number" && devicePixelRatio) || 1;
    return Math.min(r, Module.icePixelRatio || 2);
  },
});
