#include "Options.h"

#include <QFile>
#include <string_view>

namespace {

// The writer for FILE, by its ending; standard output gets PPM.
bool FormatOf(const QString& file, QByteArray& format) {
    if (file == QLatin1String("-")) {
        format = "ppm";
        return true;
    }
    for (const char* suffix : {"png", "ppm"}) {
        if (file.endsWith(QLatin1Char('.') + QLatin1String(suffix), Qt::CaseInsensitive)) {
            format = suffix;
            return true;
        }
    }
    return false;
}

}  // namespace

QString ParseOptions(int argc, char** argv, RenderOptions& options) {
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--verbose") {
            options.Verbose = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            options.Help = true;
            return {};
        }
        const bool takesValue = option == "--horizontal" || option == "--vertical" ||
                                option == "--coordinate" || option == "--axis" || option == "-o";
        if (!takesValue) return QStringLiteral("unknown option %1").arg(QString::fromLocal8Bit(argv[i]));
        // The next argument is the value whatever it looks like: "-30" is an angle, not an option.
        if (i + 1 == argc) return QStringLiteral("%1 needs a value").arg(QString::fromLocal8Bit(argv[i]));
        const char* value = argv[++i];
        if (option == "--horizontal") {
            options.Horizontal = value;
        } else if (option == "--vertical") {
            options.Vertical = value;
        } else if (option == "--coordinate") {
            options.Coordinate = value;
        } else if (option == "--axis") {
            const std::string_view axis = value;
            if (axis == "red") options.Axis = Scene::Red;
            else if (axis == "green") options.Axis = Scene::Green;
            else if (axis == "blue") options.Axis = Scene::Blue;
            else return QStringLiteral("unknown axis %1 (red, green or blue)").arg(QString::fromLocal8Bit(value));
        } else {
            options.File = QFile::decodeName(value);
            haveFile = true;
        }
    }
    if (!haveFile) return QStringLiteral("no output file: -o FILE is required");
    if (!FormatOf(options.File, options.Format))
        return QStringLiteral("%1: FILE must end in .png or .ppm, or be - for standard output").arg(options.File);
    return {};
}

const char* UsageText() {
    return "usage: ormelin-render [--horizontal TEXT] [--vertical TEXT] [--coordinate TEXT]\n"
           "                      [--axis red|green|blue] [--verbose] -o FILE\n"
           "Draws the RGB cube as Start does with these texts in the control panel (defaults 30, 20,\n"
           "128, red) and writes the 500 by 500 picture: PNG for FILE.png, binary PPM for FILE.ppm,\n"
           "PPM on standard output for -o -.\n";
}
