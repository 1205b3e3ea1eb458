/*
 * Tells a picture's format from the ending of its name and turns a numbered pattern into one name
 * a frame. CheckFramePattern accepts just the forms that FrameFileName expands. FrameFileName
 * looks past a per cent sign without testing the length, so a pattern must have passed the check
 * first.
 */
#include "FileNames.h"

#include <initializer_list>
#include <string_view>

QByteArray PictureFormatOf(const QString& file, bool animation) {
    for (const char* suffix : {"png", "ppm", "webp"}) {
        if (!animation && std::string_view(suffix) == "webp") continue;
        if (file.endsWith(QLatin1Char('.') + QLatin1String(suffix), Qt::CaseInsensitive)) return suffix;
    }
    return {};
}

Problem CheckFramePattern(const QString& pattern, bool& numbered) {
    numbered = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('%')) continue;
        qsizetype j = i + 1;
        if (j < pattern.size() && pattern[j] == QLatin1Char('%')) {
            i = j;
            continue;
        }
        // A leading 0 is the padding flag and does not count in the width: %005d passes as the
        // flag and two digits, while %100d fails at its third digit.
        if (j < pattern.size() && pattern[j] == QLatin1Char('0')) ++j;
        const qsizetype digits = j;
        while (j < pattern.size() && pattern[j].isDigit() && j - digits < 2) ++j;
        if (j >= pattern.size() || pattern[j] != QLatin1Char('d'))
            return Problem(
                QStringLiteral("%1: a frame number is %d, %5d or %05d (width up to 99), and %% a per cent sign")
                    .arg(pattern));
        if (numbered) return Problem(QStringLiteral("%1: more than one frame number in the name").arg(pattern));
        numbered = true;
        i = j;
    }
    return {};
}

QString FrameFileName(const QString& pattern, std::int64_t k) {
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('%')) {
            name += pattern[i];
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('%')) {
            name += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool zeros = pattern[j] == QLatin1Char('0');
        if (zeros) ++j;
        int width = 0;
        for (; pattern[j].isDigit(); ++j) width = width * 10 + pattern[j].digitValue();
        // The width is a minimum: with %03d, 7 gives 007 and 1234 stays 1234.
        name += QStringLiteral("%1").arg(k, width, 10, QLatin1Char(zeros ? '0' : ' '));
        i = j;  // the 'd'
    }
    return name;
}
