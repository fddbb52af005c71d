/*
 * Vantic registry for outside code: the same store the runtime and its
 * applets use, so that a server library's DllRegisterServer can record
 * itself where the runtime will look.
 *
 * The store is the one of the device root of this process: $VANTIC_ROOT
 * when set (the runtime sets it to its own device root), else the default
 * device root. Keys are addressed by a root (VN_HKEY_*) and a path below it
 * with "\" between names; names are matched without regard to case. Texts
 * are UTF-16 and zero-terminated.
 *
 * Every function returns the platform's status: 0 for success, 2 when a key
 * or value is missing, 87 for a bad root, path or name, 234 when a buffer is
 * too small, others for failures of the store. Safe to call from any thread
 * and from several processes at once. Link against libvantic.
 */
#ifndef VANTIC_REGISTRY_H
#define VANTIC_REGISTRY_H

#include <stdint.h>

#include "vantic/automation.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VN_HKEY_CLASSES_ROOT  0u
#define VN_HKEY_CURRENT_USER  1u
#define VN_HKEY_LOCAL_MACHINE 2u
#define VN_HKEY_USERS         3u

#define VN_REG_SZ     1u
#define VN_REG_BINARY 3u
#define VN_REG_DWORD  4u

#define VN_REG_SUCCESS   0
#define VN_REG_NOT_FOUND 2
#define VN_REG_MORE_DATA 234

/* Creates the key with every missing key on its path (or opens it) and sets
 * the value `name` (null or empty: the key's default value). */
VN_API int32_t vn_reg_set_value(uint32_t root, const VnChar* path, const VnChar* name, uint32_t type,
                                const void* data, uint32_t size);
/* The same for a zero-terminated text (REG_SZ, terminator stored). */
VN_API int32_t vn_reg_set_text(uint32_t root, const VnChar* path, const VnChar* name, const VnChar* text);

/* Reads a value: `*size` is the buffer's size in bytes on the way in and the
 * value's size on the way out (also with VN_REG_MORE_DATA; a null `data`
 * only asks the size). `type` may be null. */
VN_API int32_t vn_reg_get_value(uint32_t root, const VnChar* path, const VnChar* name, uint32_t* type,
                                void* data, uint32_t* size);

/* Deletes the key with its values and every key below it. */
VN_API int32_t vn_reg_delete_key(uint32_t root, const VnChar* path);

#ifdef __cplusplus
}
#endif

#endif /* VANTIC_REGISTRY_H */
