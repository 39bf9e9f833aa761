/*
 * Sorts characters into classes by code point and decides from the classes of two neighbours
 * whether a line may end between them. set_linebreaks_utf32 walks a text pair by pair and writes
 * one verdict a character into brks, the verdict at i being about the gap after s[i]. Nothing is
 * kept between calls.
 */
#include "linebreak.h"

static int is_space(utf32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0x200B;
}

static int is_newline(utf32_t c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

/* Han, kana, Hangul syllables and the CJK punctuation blocks: a break may fall between two. */
static int is_cjk(utf32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

/* Thai has no spaces between words; without a dictionary each cluster boundary is allowed,
 * save before the combining marks. */
static int is_thai(utf32_t c) {
    return c >= 0x0E00 && c <= 0x0E7F;
}

static int is_thai_mark(utf32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) || c == 0x0E33;
}

static int is_closing(utf32_t c) {
    switch (c) {
    case ')': case ']': case '}': case ',': case '.': case '!': case '?': case ':': case ';': case '%':
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
    case 0x300D: case 0x300F: case 0x3011: case 0xFF09: case 0x3009: case 0x300B: case 0x201D: case 0x2019:
    case 0x00BB: case 0x30FC: case 0x2026: case 0x30FB: case 0xFF5E:
        return 1;
    default:
        return 0;
    }
}

static int is_opening(utf32_t c) {
    switch (c) {
    case '(': case '[': case '{': case 0x300C: case 0x300E: case 0x3010: case 0xFF08: case 0x3008:
    case 0x300A: case 0x201C: case 0x2018: case 0x00AB:
        return 1;
    default:
        return 0;
    }
}

void init_linebreak(void) {}

/* The first test that matches wins, so their order is the rule: a newline outranks a closing mark
   after it, and a ban outranks the CJK permission. For 0x4E00 followed by 0x3002 both are CJK, yet
   the closing test answers first with NOBREAK. */
int is_line_breakable(utf32_t a, utf32_t b, const char* lang) {
    (void)lang;
    if (is_newline(a)) return LINEBREAK_MUSTBREAK;
    /* A space never starts a line: in "a", space, space, "b" the verdicts are no, no, allowed, so
       the break comes after the last space. */
    if (is_closing(b) || is_opening(a) || is_space(b)) return LINEBREAK_NOBREAK;
    if (is_space(a)) return LINEBREAK_ALLOWBREAK;
    if ((is_cjk(a) && !is_closing(a)) || is_cjk(b)) return LINEBREAK_ALLOWBREAK;
    if (is_closing(a) && (is_cjk(b) || is_thai(b))) return LINEBREAK_ALLOWBREAK;
    if (is_thai(a) && is_thai(b) && !is_thai_mark(b)) return LINEBREAK_ALLOWBREAK;
    return LINEBREAK_NOBREAK;
}

void set_linebreaks_utf32(const utf32_t* s, size_t len, const char* lang, char* brks) {
    /* Written as i + 1 < len because len - 1 would wrap round for an empty text. */
    for (size_t i = 0; i + 1 < len; ++i) {
        /* "mot !" in French: the space before such a mark holds it to the word. */
        if (is_space(s[i]) && (s[i + 1] == '!' || s[i + 1] == '?' || s[i + 1] == ':' || s[i + 1] == ';')) {
            brks[i] = LINEBREAK_NOBREAK;
            continue;
        }
        brks[i] = (char)is_line_breakable(s[i], s[i + 1], lang);
    }
    /* The last character has no neighbour to test; an empty text writes nothing. */
    if (len > 0) brks[len - 1] = LINEBREAK_MUSTBREAK;
}
