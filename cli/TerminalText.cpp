/*
 * Makes text fit to print on a terminal and checks UTF-8. EscapeForTerminal walks the bytes and
 * copies printable ASCII and each well-formed UTF-8 sequence found by SequenceLength. Every other
 * byte becomes an escape through AppendEscaped. IsUtf8 uses the same SequenceLength, so the two
 * agree on which bytes are well-formed. PrintError writes one prefixed line to standard error.
 */
#include "cli/TerminalText.h"

#include <cstdio>

namespace {

// Spells one byte: the four named controls as two-character escapes, any other as \x and two
// lower-case hex digits, so 0x7F becomes \x7f.
void AppendEscaped(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case 0x1B:
        out += "\\e";
        return;
    default:
        break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// Length of the well-formed UTF-8 sequence at text[at] (2 to 4 bytes), or 0.
size_t SequenceLength(const std::string& text, size_t at)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would pass
    // U+10FFFF, so they fall to the else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 the second byte must be at least 0x90, so the form is not overlong. After
        // 0xF4 it must be at most 0x8F, which keeps the code point at or below U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size check comes first, so no byte past the end is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string EscapeForTerminal(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[at++];
            continue;
        }
        const size_t length = byte >= 0x80 ? SequenceLength(text, at) : 0;
        // U+0080 to U+009F are controls too (C1: 0x9B starts a command on many terminals).
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || c1) {
            AppendEscaped(out, byte);
            at += 1;
            // Both bytes of a C1 character are escaped, so U+009B (C2 9B) becomes \xc2\x9b.
            if (c1)
                AppendEscaped(out, static_cast<unsigned char>(text[at++]));
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

bool IsUtf8(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length =
            static_cast<unsigned char>(text[at]) < 0x80 ? 1 : SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "velmira-render: %s\n", text.c_str());
}
