// The overlays bundle: alerts raised by the script, and toasts it shows through the
// platform class it reaches by name.
window.toast = function (text) {
    brenn.callMethod(-1, false, "OmsaToast", "showWithText:", JSON.stringify([text]));
};
