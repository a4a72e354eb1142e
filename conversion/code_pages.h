#pragma once

namespace tarnwick {

// Makes the XML parser read the ANSI and East Asian code pages that collections are written in
// (windows-874, windows-1250 to 1258, KOI8-R, KOI8-U, Shift_JIS, EUC-JP, GB2312, GBK, GB18030, Big5,
// EUC-KR; their other names are those of encoding_names.h) on a platform whose parser has no converter of its own for them. Where the parser
// has one (iconv on Linux) this does nothing. Safe to call more than once.
void registerCodePageDecoders();

// Whether the system converts this Windows code page; always true where the parser reads through iconv.
bool codePageAvailable(unsigned codePage);

} // namespace tarnwick
