// The Windows private-profile (ini file) calls. Section and key names are
// matched without regard to case; a missing file reads as empty; writes replace
// the file atomically. A file name without a folder lives in ConfigFolder(),
// where Windows would have put it in its own folder.
#pragma once

#include "platform/wintypes.h"

// Copies the value (or, with a null key, the section's key names; with a null
// section, all section names, each NUL-ended and the list ended by a second NUL)
// into buffer and returns the characters copied, without the final NUL. A value
// that does not fit is cut to size - 1 characters (a list to size - 2). The
// default's trailing blanks are dropped; a value's surrounding quotes too.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                              char* buffer, DWORD size, const char* file_name);

// The key's value read as a decimal integer (leading sign and digits; 0 when it
// does not start with one), or default_value when the key is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, int default_value,
                          const char* file_name);

// Sets a value; a null value removes the key, a null key the whole section.
// FALSE when the file could not be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file_name);
