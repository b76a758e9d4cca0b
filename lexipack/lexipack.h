#ifndef LEXIPACK_LEXIPACK_H
#define LEXIPACK_LEXIPACK_H
/*
 * liblexipack.so: the tray monitor's texts. The monitor loads it from its own directory and
 * looks LexiPack_LoadString up by name; without the library its menu and tip are empty.
 *
 * Strings: 1002 the menu item that opens the configuration tool, 1003 the menu item that ends
 * the monitor, 1004 the tip of the tray icon, 1005 the message when the configuration tool is
 * missing (%1 stands for its program name, %2 for the folder looked in), 1006 the tray tip's
 * line while the user may not open the mouse (%1 its node, %2 the udev rule file that gives
 * access), 1007 the desktop notification of a monitor started from its launcher that waits
 * for the mouse. The language follows
 * the session's as the programs' one rule gives it (platform/sys/SessionLanguage.h): English
 * where the session asks for English, Chinese everywhere else, the C locale included.
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define LEXIPACK_API __attribute__((visibility("default")))
#else
#define LEXIPACK_API
#endif

/*
 * Copies string `id` (UTF-8) into `buffer` of `size` bytes, cut to fit on a character boundary
 * and NUL-terminated. Returns the number of bytes copied without the NUL; 0 for an unknown id,
 * a null buffer or a size below 1.
 */
LEXIPACK_API int LexiPack_LoadString(unsigned id, char* buffer, int size);

/* The version of the library ("1.2.3", the project's version), for a bug report to name. */
LEXIPACK_API const char* LexiPack_Version(void);

typedef int (*LexiPack_LoadStringFn)(unsigned, char*, int);
typedef const char* (*LexiPack_VersionFn)(void);

#ifdef __cplusplus
}
#endif

#endif
