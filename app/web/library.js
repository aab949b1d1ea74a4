// Library functions the page's build replaces.
mergeInto(LibraryManager.library, {
  // The canvas is sized at most two device pixels to a CSS pixel. A phone at 3 (or 2.75) draws
  // the whole screen with up to 2.25 times the pixels of 2 for a look few can tell apart, and a
  // browser without a graphics card (software WebGL) then misses frames. SDL sizes the canvas,
  // and maps touches, by what this returns.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2);
  },
});
