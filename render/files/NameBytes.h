#pragma once
// A file name is bytes, not always UTF-8 ($'bad-\xff.png'). In a QString its UTF-8 reads as text and
// each byte that is not UTF-8 is kept as a lone low surrogate, U+DC80 to U+DCFF, which no UTF-8 text
// makes, so that the name comes back exactly as given: to open the file, and in the messages about it.

#include <QString>
#include <string>
#include <string_view>

QString FileNameText(std::string_view bytes);
std::string FileNameBytes(const QString& name);
