#pragma once
// The high-score file keeps names one byte per character in the Windows-1252 code page; the
// game shows and edits them as UTF-8.
#include <cstddef>
#include <string>

std::string Cp1252ToUtf8(const std::string& bytes);
// Characters Windows-1252 cannot hold become "?"; so do broken UTF-8 sequences.
std::string Utf8ToCp1252(const std::string& utf8);
