
/* exported init */
function init() {
    return new FocusReporter();
}
