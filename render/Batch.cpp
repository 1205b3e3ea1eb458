/*
 * Turns batch text into frame jobs. ReadBatch hands each line that is not blank to ParseBatchLine
 * and appends the outcome to either jobs or badLines, so a bad line does not stop those after it.
 * A failed open ends the batch before either list is touched.
 */
#include "Batch.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FileNames.h"
#include "NameBytes.h"

// On a problem, texts and file may already be partly filled, so the caller must discard them, as
// ReadBatch does with its job.
Problem ParseBatchLine(std::string_view line, FrameTexts& texts, QString& file) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // The last field has no tab after it: a count of npos takes the rest of the line. Empty
        // fields count too, so "a\t\tb" gives three.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 5)
        return Problem(std::to_string(fields.size()) +
                       " fields, not 5 (horizontal, vertical, coordinate, axis, file; separated by tabs)");
    texts.Horizontal = fields[0];
    texts.Vertical = fields[1];
    texts.Coordinate = fields[2];
    if (fields[3] == "red") texts.Axis = Scene::Red;
    else if (fields[3] == "green") texts.Axis = Scene::Green;
    else if (fields[3] == "blue") texts.Axis = Scene::Blue;
    else return Problem(QStringLiteral("unknown axis %1 (red, green or blue)").arg(QString::fromUtf8(fields[3])));
    // The system would end the name at a NUL and write another file.
    if (fields[4].find('\0') != std::string_view::npos) return Problem("a file name cannot hold a NUL byte");
    file = FileNameText(fields[4]);
    if (PictureFormatOf(file, false).isEmpty())
        return Problem(QStringLiteral("%1: the file must end in .png or .ppm")
                           .arg(file.isEmpty() ? QStringLiteral("\"\"") : file));
    return {};
}

Problem ReadBatch(const QString& name, std::vector<FrameJob>& jobs, std::vector<Problem>& badLines) {
    QFile file;
    // The name must be set before the open, hence the comma expression; standard input needs no
    // name.
    const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened) return Problem(QStringLiteral("%1: %2").arg(name, file.errorString()));
    for (std::int64_t number = 1; !file.atEnd(); ++number) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.isEmpty() || line == "\r") continue;
        FrameJob job;
        job.Label = "line " + std::to_string(number);
        if (const Problem problem = ParseBatchLine(line.toStdString(), job.Texts, job.File)) {
            badLines.push_back(problem.At(job.Label));
            continue;
        }
        job.Format = PictureFormatOf(job.File, false);
        jobs.push_back(std::move(job));
    }
    return {};
}
