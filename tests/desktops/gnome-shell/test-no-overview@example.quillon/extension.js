// For tests only: GNOME Shell opens its overview when it starts, and while the overview is
// shown no window takes the focus. This hides it as soon as the start is over.
const Main = imports.ui.main;

/* exported init */
function init() {
    return {
        enable() {
            if (Main.layoutManager._startingUp)
                this._id = Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
            else
                Main.overview.hide();
        },
        disable() {
            if (this._id)
                Main.layoutManager.disconnect(this._id);
            this._id = 0;
        },
    };
}
