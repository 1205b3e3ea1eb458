// Whole drawings with the two extended formats, the x87 unit's and the software one: the same
// pictures, the same fields and the same messages at the same point, over thousands of parameter
// sets, failing ones included; ormelin-render writes byte-identical files in both builds; and the
// sine and cosine give the same results. Built only where both formats are.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Angles: the places where the viewing transform turns or fails, whole degrees, and doubles of
// every size; typed as the edit boxes would take them, some malformed.
std::vector<std::string> ParameterSets(int count) {
    const char* special[] = {"0",
                             "-0",
                             "90",
                             "180",
                             "270",
                             "360",
                             "-90",
                             "45",
                             "30",
                             "20",
                             "1e21",
                             "-1e21",
                             "1e300",
                             "1e400",
                             "nan",
                             "12.5 ",
                             "-30 ",
                             "1e-300",
                             "5e-153",
                             "89.99999999999999",
                             "90.00000000000001",
                             "4.9e-324",
                             "$FF",
                             ""};
    const char* axes[] = {"red", "green", "blue"};
    std::mt19937_64 random(16445);
    auto angle = [&]() -> std::string {
        switch (random() % 4) {
        case 0: return special[random() % std::size(special)];
        case 1: return std::to_string(static_cast<int>(random() % 1441) - 720);
        case 2: {
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", (static_cast<double>(random() % 2000000) - 1e6) / 997);
            return text;
        }
        default: {
            double a;
            do a = std::bit_cast<double>(random());
            while (!std::isfinite(a));
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", a);
            return text;
        }
        }
    };
    std::vector<std::string> sets;
    for (int i = 0; i < count; ++i) {
        const std::string coordinate = std::to_string(static_cast<int>(random() % 700) - 200);
        sets.push_back(angle() + "\t" + angle() + "\t" + coordinate + "\t" + axes[i % 3]);
    }
    return sets;
}

QByteArray Output(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000)) ADD_FAILURE() << program.toStdString() << " did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
    return process.readAllStandardOutput();
}

TEST(ExtendedFormats, ThousandsOfDrawingsAreTheSameInBothFormats) {
    const std::vector<std::string> sets = ParameterSets(2000);
    QByteArray input;
    for (const std::string& set : sets) input += QByteArray::fromStdString(set) + '\n';
    const QList<QByteArray> unit = Output(ORMELIN_DIGEST_HARDWARE, {}, input).split('\n');
    const QList<QByteArray> software = Output(ORMELIN_DIGEST_SOFTWARE, {}, input).split('\n');
    ASSERT_EQ(unit.size(), static_cast<qsizetype>(sets.size()) + 1);
    ASSERT_EQ(software.size(), unit.size());
    int differences = 0, failures = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (!unit[i].endsWith(" ok")) ++failures;
        if (unit[i] == software[i]) continue;
        if (++differences <= 5)
            ADD_FAILURE() << sets[i] << "\n  unit:     " << unit[i].toStdString()
                          << "\n  software: " << software[i].toStdString();
    }
    EXPECT_EQ(differences, 0);
    // Both kinds of ending must be in the set, or it shows little.
    EXPECT_GT(failures, 100);
    EXPECT_LT(failures, static_cast<int>(sets.size()) - 100);
}

TEST(ExtendedFormats, RendererWritesTheSameFilesAndLinesInBothBuilds) {
    QTemporaryDir directory;
    for (const std::string& set : ParameterSets(12)) {
        const QStringList texts = QString::fromStdString(set).split('\t');
        const QStringList arguments = {"--verbose", "--horizontal", texts[0], "--vertical", texts[1], "--coordinate",
                                       texts[2],    "--axis",       texts[3], "-o",         "-"};
        QProcess unit, software;
        unit.start(ORMELIN_RENDER_HARDWARE, arguments);
        software.start(ORMELIN_RENDER_SOFTWARE, arguments);
        ASSERT_TRUE(unit.waitForFinished(60000) && software.waitForFinished(60000));
        EXPECT_EQ(unit.exitCode(), software.exitCode()) << set;
        EXPECT_TRUE(unit.readAllStandardOutput() == software.readAllStandardOutput()) << set << ": the pictures differ";
        EXPECT_EQ(unit.readAllStandardError().toStdString(), software.readAllStandardError().toStdString()) << set;
    }
}

// The sine and cosine of the million arguments of their tests, taken in and given back in each
// format: one digest (test_trigonometry holds this build's results to MPFR's).
TEST(ExtendedFormats, SineAndCosineGiveOneDigestInBothBuilds) {
    const QByteArray unit = Output(ORMELIN_TRIG_DIGEST_HARDWARE, {}, {});
    const QByteArray software = Output(ORMELIN_TRIG_DIGEST_SOFTWARE, {}, {});
    EXPECT_TRUE(unit.startsWith("sine and cosine of 1000000 arguments: digest ")) << unit.toStdString();
    EXPECT_EQ(unit.toStdString(), software.toStdString());
}

}  // namespace
