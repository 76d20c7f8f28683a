// The plug-in settings, all 17 written and read back: ours through GGPCPluginCSSettings over an
// in-memory preference module, against QSettings over an INI file in memory (/dev/shm when there,
// never synced inside the loop), with the same texts under the same group and keys.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <unistd.h>

#include <string>

#include "BenchRatio.h"
#include "plugin/settings/GGPCPluginCSSettings.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "support/FoundationStartup.h"

namespace {

using Settings = GGPCPluginCSSettings;

// Writes all 17 settings through the wrapper and reads each back in every iteration; the store and
// the wrapper are built once outside the loop, so every iteration after the first writes keys an
// earlier one already wrote.
void WriteAndReadOurs(benchmark::State& state) {
    StartFoundation();
    GPrefMemoryModule store;
    Settings settings(store);
    double sum = 0;
    int n = 0;
    for (auto _ : state) {
        // The flag alternates: n = 1 gives true and n = 2 gives false, so the ten boolean settings
        // differ from the previous iteration's values each time.
        bool const flag = (++n & 1) != 0;
        settings.SetBleedChoice(Settings::cBleedChoiceUseGivenValue);
        settings.SetBleedTopValue(2.5);
        settings.SetBleedBottomValue(3.5);
        settings.SetBleedInsideValue(4.5);
        settings.SetBleedOutsideValue(5.5);
        settings.SetIncludeSlugArea(flag);
        settings.SetPrintSpreadsAllow(flag);
        settings.SetPrinterMarkAllow(flag);
        settings.SetMarkTrimAllow(flag);
        settings.SetMarkBleedAllow(flag);
        settings.SetMarkPrnRegistrationAllow(flag);
        settings.SetMarkColorBarsAllow(flag);
        settings.SetMarkPageInfoAllow(flag);
        settings.SetMarkWeight(Settings::cMarkWeightType050);
        settings.SetMarkOffset(6.25);
        settings.SetUserSettingEnable(flag);
        settings.IncludeFilePackage(flag);
        // Every getter goes into the sum, with booleans counting 0 or 1, and DoNotOptimize on the
        // sum keeps the compiler from dropping any of the reads.
        sum += settings.GetBleedChoice() + settings.GetBleedTopValue() + settings.GetBleedBottomValue() +
               settings.GetBleedInsideValue() + settings.GetBleedOutsideValue() + settings.IsSlugAreaIncluded() +
               settings.IsPrintSpreadsAllowed() + settings.IsPrinterMarksAllowed() + settings.IsMarkTrimAllowed() +
               settings.IsMarkBleedAllowed() + settings.IsMarkPrnRegistrationAllowed() +
               settings.IsMarkColorBarsAllowed() + settings.IsMarkPageInfoAllowed() + settings.GetMarkWeight() +
               settings.GetMarkOffset() + settings.IsUserSettingEnabled() + settings.IsFilePackageIncluded();
        benchmark::DoNotOptimize(sum);
    }
}

// Booleans are stored on this side as the texts "true" and "false", which the reads below compare
// against.
QString Bool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

void WriteAndReadQt(benchmark::State& state) {
    // The INI file goes into a fresh folder under /dev/shm when it is writable; otherwise the
    // empty template lets QTemporaryDir choose its default temporary location.
    QTemporaryDir folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm/trovel-bench-XXXXXX" : QString());
    QSettings ini(folder.filePath("settings.ini"), QSettings::IniFormat);
    // Ten boolean keys, written in one loop and read in another; with the choice, the four bleed
    // numbers, the weight and the offset they make the 17.
    QString const bools[] = {"BleedSlugArea", "PrintSpreads", "PrinterMarks", "Trim", "Bleed", "PrinterRegistration",
                             "ColorBars", "PageInfo", "UserSettings", "IncludeFilePackage"};
    double sum = 0;
    int n = 0;
    for (auto _ : state) {
        bool const flag = (++n & 1) != 0;
        // The group is opened and closed inside each iteration; leaving out endGroup would nest
        // the next iteration's group under this one.
        ini.beginGroup("PluginSettings");
        ini.setValue("BleedChoice", "BleedValueSet");
        ini.setValue("BleedTopValue", QString::number(2.5, 'f', 6));
        ini.setValue("BleedBottomValue", QString::number(3.5, 'f', 6));
        ini.setValue("BleedInsideValue", QString::number(4.5, 'f', 6));
        ini.setValue("BleedOutsideValue", QString::number(5.5, 'f', 6));
        for (QString const& key : bools)
            ini.setValue(key, Bool(flag));
        ini.setValue("MarkWeight", "MarkWeight050");
        ini.setValue("MarkOffset", QString::number(6.25, 'f', 6));
        sum += ini.value("BleedChoice").toString() == "BleedValueSet" ? 1 : 0;
        for (char const* key : {"BleedTopValue", "BleedBottomValue", "BleedInsideValue", "BleedOutsideValue", "MarkOffset"})
            sum += ini.value(key).toString().toDouble();
        for (QString const& key : bools)
            sum += ini.value(key).toString() == "true" ? 1 : 0;
        // A match adds 2 and a mismatch adds 1, so the sum grows either way; the test only makes
        // the read count.
        sum += ini.value("MarkWeight").toString() == "MarkWeight050" ? 2 : 1;
        ini.endGroup();
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

// No iteration count is set on either side, so the benchmark library chooses how many iterations
// each one runs.
BENCHMARK(WriteAndReadOurs)->Name(TROVEL_BENCH_NAME("PluginSettings17", "ours"))->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteAndReadQt)->Name(TROVEL_BENCH_NAME("PluginSettings17", "qsettings"))->Unit(benchmark::kMicrosecond);
