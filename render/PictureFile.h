#pragma once
// Where the picture goes. A file is written beside itself under a temporary name and takes its name
// only once complete, so a failed or interrupted run never leaves half a picture under FILE, and a
// run that writes nothing leaves an existing FILE as it was.

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>

#include "Problem.h"

class TRaster;

class PictureFile {
public:
    // Claims FILE ("-" is standard output) before anything is drawn.
    Problem Open(const QString& file, const QByteArray& format);

    // The whole raster, every column and row; after a problem nothing is written.
    Problem Write(TRaster& raster);

private:
    QString File;
    QByteArray Format;
    std::unique_ptr<QSaveFile> Save;  // none for standard output
};
