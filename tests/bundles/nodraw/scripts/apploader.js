// A start script without a draw callback: its frames never reach the render side.
window.frames = 0;
brenn.setOnFrame(function () { window.frames++; });
