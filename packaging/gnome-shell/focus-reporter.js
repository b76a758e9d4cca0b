// Tells the mouse's monitor which window has the focus: the window's class (a Wayland window's
// application id), its title and its process, each time the focus moves and whenever the
// monitor's name appears on the session bus. The monitor takes the call only from the shell's
// own connection. The shell's two ways of loading an extension wrap this one body
// (CMakeLists.txt beside it); Gio, GLib and the shell's `global` are in scope.

const BUS_NAME = '@BUS_NAME@';
const OBJECT_PATH = '@OBJECT_PATH@';
const INTERFACE = '@INTERFACE@';

class FocusReporter {
    enable() {
        this._monitorThere = false;
        this._focusHandler = global.display.connect('notify::focus-window', () => this._tell());
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            () => {
                this._monitorThere = true;
                this._tell();
            },
            () => {
                this._monitorThere = false;
            });
    }

    disable() {
        global.display.disconnect(this._focusHandler);
        Gio.bus_unwatch_name(this._watch);
        this._focusHandler = 0;
        this._watch = 0;
        this._monitorThere = false;
    }

    _tell() {
        if (!this._monitorThere)
            return;
        const window = global.display.focus_window;
        const args = window
            ? [window.get_wm_class() ?? '', window.get_title() ?? '', Math.max(window.get_pid(), 0), 0]
            : ['', '', 0, 0];
        Gio.DBus.session.call(BUS_NAME, OBJECT_PATH, INTERFACE, '@METHOD@',
            new GLib.Variant('(ssii)', args), null, Gio.DBusCallFlags.NO_AUTO_START, 1000, null, null);
    }
}
