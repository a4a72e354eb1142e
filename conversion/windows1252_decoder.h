#pragma once

namespace tarnwick {

// Makes the XML parser decode "windows-1252" (and its alias "cp1252") with a table of our own
// instead of through iconv, which costs more than the parsing itself. Bytes that the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control characters of the same
// number, as Windows itself reads them. Safe to call more than once.
//
// A decoder of another encoding follows the same shape: a DecodeFunction of its own, registered by
// name with xml::registerDecoder from a function like this one, which registerDecoders() in the
// collection reader calls.
void registerWindows1252Decoder();

} // namespace tarnwick
