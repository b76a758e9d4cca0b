#ifndef HIDLINK_HIDLINK_H
#define HIDLINK_HIDLINK_H
/*
 * libhidlink.so: the bridge between the tray monitor and the five-profile mouse.
 *
 * The monitor loads the library from its own directory and looks the functions up by name.
 * The library reports what the mouse does as window messages and carries feature reports.
 *
 * Backend, chosen when the library is first opened (by Open_DevMonitor or Open_FeatureDevice)
 * from the environment variable HIDLINK_BACKEND:
 *   "hidraw" (default)  the real mouse through /dev/hidraw*: a buffer is one feature report
 *                       whose report id is byte 0 (the command code). HIDLINK_HIDRAW names a
 *                       node to use instead of searching for the mouse.
 *   "sim"               the simulated five-profile mouse (sim/FiveProfileMouse.h). Its state
 *                       file is HIDLINK_SIM_STATE (saved after every change); `hidlink-sim`
 *                       drives it through the control FIFO beside that file. Without
 *                       HIDLINK_SIM_STATE the mouse lives in memory only and has no control
 *                       channel.
 * The backend is dropped when both the monitor and the device are closed, so the next open
 * reads the environment again.
 *
 * Diagnostics are single lines on stderr starting with "hidlink: "; HIDLINK_TRACE=1 also
 * dumps every report in hex, and names each input report that is not a device event and was
 * dropped (read, like HIDLINK_BACKEND, when the library is opened).
 *
 * Device events come from the mouse as input reports (wire/FiveProfileEvents.h); both
 * backends decode them with the same decoder and post only well-formed events.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define HIDLINK_API __attribute__((visibility("default")))
#else
#define HIDLINK_API
#endif

/*
 * How the library delivers messages: the program registers a function that posts
 * (window, message, wParam, lParam) to its window's queue. It may be called from any thread
 * of the library (the monitor thread) and must not block for long. Register it before
 * Open_DevMonitor; passing NULL unregisters. Without a poster, every message is dropped with
 * a diagnostic line.
 */
typedef void (*HidLinkPoster)(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
HIDLINK_API void HidLink_SetPoster(HidLinkPoster post);

/*
 * Starts the monitor: from now on the library posts, in the order they happen,
 *   eventMessage    wParam = event class, lParam = event value (low 16 bits)
 *   presenceMessage wParam = 1 connected, 0 removed; lParam = 0
 * to `window`. Presence is posted on changes only; the state at the time of the call is what
 * Open_FeatureDevice answers. Calling it again replaces the window and message numbers.
 * Result: 1 when the monitor runs, 0 when it could not start (callers may ignore it).
 */
HIDLINK_API int Open_DevMonitor(uintptr_t window, uint32_t eventMessage, uint32_t presenceMessage);

/* Stops the monitor and waits for its thread: once it returns, nothing more is posted. */
HIDLINK_API void Close_DevMonitor(void);

/* Opens the mouse for feature exchanges. Non-zero: the mouse is present and open. Calling it
 * while open reopens. A removal closes the device underneath: exchanges fail until it is
 * opened again after the next connection. */
HIDLINK_API int Open_FeatureDevice(void);

/* Releases the mouse. */
HIDLINK_API void Close_FeatureDevice(void);

/*
 * Sends `length` bytes as one feature report, byte 0 being the command code.
 * Non-zero: sent. Zero for a null buffer, a length below 1 or above 4096, a closed device or a
 * report the mouse refused. Never retried here.
 */
HIDLINK_API int SetFeature(const unsigned char* buffer, int length);

/*
 * Reads one feature report of `length` bytes. On entry byte 0 holds the command code of the
 * report to read; on success the buffer holds the answer, command code first. Zero: nothing
 * was read, or the mouse answered with fewer than `length` bytes (same argument rules as
 * SetFeature); the buffer's content is then unspecified.
 */
HIDLINK_API int GetFeature(unsigned char* buffer, int length);

/* The version of the library ("1.2.3", the project's version), for a bug report to name. */
HIDLINK_API const char* HidLink_Version(void);

/*
 * The node of the mouse that the last Open_FeatureDevice found but was not allowed to open
 * (EACCES or EPERM: the usual case of a user without the udev rule packaging/70-brennic.rules),
 * so the monitor can show the problem where the user looks. Copies the node ("/dev/hidraw3")
 * into `buffer` of `size` bytes, cut to fit and NUL-terminated (nothing is written when `size`
 * is 0), and returns the node's whole length; 0 when the last open succeeded, found no mouse or
 * failed for another reason. The library has said the problem once on stderr as well.
 * Added after the six functions: a monitor looks it up as optional and runs without it.
 */
HIDLINK_API size_t HidLink_DeniedNode(char* buffer, size_t size);

/* The function types, for a program that looks them up with dlsym. */
typedef void (*HidLink_SetPosterFn)(HidLinkPoster);
typedef int (*Open_DevMonitorFn)(uintptr_t, uint32_t, uint32_t);
typedef void (*Close_DevMonitorFn)(void);
typedef int (*Open_FeatureDeviceFn)(void);
typedef void (*Close_FeatureDeviceFn)(void);
typedef int (*SetFeatureFn)(const unsigned char*, int);
typedef int (*GetFeatureFn)(unsigned char*, int);
typedef const char* (*HidLink_VersionFn)(void);
typedef size_t (*HidLink_DeniedNodeFn)(char*, size_t);

#ifdef __cplusplus
}
#endif

#endif
