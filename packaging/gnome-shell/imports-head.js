// GNOME Shell 43 and 44 load this through `imports`.
const {Gio, GLib} = imports.gi;

