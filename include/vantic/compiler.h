/*
 * The Vantic compiler component (libvncomp.so).
 *
 * Nine C entry points, called by the editor and by vncc. Texts are
 * zero-terminated UTF-16 (char16_t). Every buffer the caller hands in holds
 * VNC_BUFFER_UNITS units; the component never writes more, terminator
 * included, and cuts longer texts to fit.
 *
 * A build is synchronous. The component keeps nothing from one build to the
 * next except the description of the last error, which the error queries
 * read. It may be called from one thread at a time.
 */
#ifndef VANTIC_COMPILER_H
#define VANTIC_COMPILER_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define VNC_BUFFER_UNITS 1024

/* The progress message number the editor knows. */
#define VNC_PROGRESS_MESSAGE 1524

/*
 * Where the component reports while it builds. `progress` receives message
 * VNC_PROGRESS_MESSAGE with a text for the status bar (the function being
 * compiled, "build success", "build failed"). `warning`, if set, receives
 * each warning: the file, its 1-based line, the message number and the text.
 * The texts live only during the call.
 */
typedef struct VncMessageTarget {
  void* context;
  void (*progress)(void* context, uint32_t message, const char16_t* text);
  void (*warning)(void* context, const char16_t* file, int32_t line, int32_t id, const char16_t* text);
} VncMessageTarget;

/* Sets (or with NULL clears) the message target; the record must stay valid
   until it is replaced. */
void VncMessageWnd(const VncMessageTarget* target);

/* Builds the applet: `source` is the main source file, `applet` the file to
   write, `entry` the name of the function the program starts with ("main").
   Nonzero (low byte) on success; 0 on failure, described by the queries. */
int32_t VncBuildApplet(const char16_t* source, const char16_t* applet, const char16_t* entry);

/* The full path of the file of the last error. */
void VncGetErrorFile(char16_t* buffer);
/* The message of the last error. */
void VncGetErrorMsg(char16_t* buffer);
/* The 1-based line of the last error in that file. */
int32_t VncGetErrorLine(void);
/* The message number of the last error (1 after a successful build). */
int32_t VncGetErrorID(void);

/* The functions defined in `text`, in order, as "name|line|" pairs. */
void VncGetFuncList(const char16_t* text, char16_t* buffer);

/* Nonzero when `word` is the name of a built-in function. */
int32_t VncCheckDefaultAPI(const char16_t* word);

/* The component's version: 2.0. */
float VncGetVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* VANTIC_COMPILER_H */
