/* The page's line breaker, in libunibreak's interface, for where Debian's libunibreak source
 * cannot be fetched (scripts/web builds it in that library's place). It keeps the rules the
 * game's texts need: breaks after spaces and between CJK characters, none before closing
 * punctuation or after an opening one, none before a "!", "?", ":" or ";" set after a space. */
#ifndef LINEBREAK_H
#define LINEBREAK_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef unsigned char utf8_t;
typedef unsigned short utf16_t;
typedef unsigned int utf32_t;
#define LINEBREAK_MUSTBREAK 0
#define LINEBREAK_ALLOWBREAK 1
#define LINEBREAK_NOBREAK 2
#define LINEBREAK_INSIDEACHAR 3
void init_linebreak(void);
void set_linebreaks_utf32(const utf32_t* s, size_t len, const char* lang, char* brks);
int is_line_breakable(utf32_t char1, utf32_t char2, const char* lang);
#ifdef __cplusplus
}
#endif
#endif
