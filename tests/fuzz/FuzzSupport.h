#ifndef TESSEL_FUZZ_SUPPORT_H
#define TESSEL_FUZZ_SUPPORT_H

// What every fuzz target shares: a headless application, places of its own
// under a temporary folder, plug-ins kept mapped for the whole run, message
// boxes dropped, and the input handed over as a file when the code under
// test reads files.
//
// Each target defines LLVMFuzzerTestOneInput and may define
// FuzzMakeSeeds(folder), which writes the target's seed inputs with the
// project's own writers (run "<target> --make-seeds <folder>" on a plain
// build). Plain builds link a small driver that runs every file named on the
// command line, or every file of a named folder, once; SANITIZE=fuzzer
// builds link the fuzzing engine instead.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tessel::fuzz {

// Sets up the process once (idempotent): call from LLVMFuzzerInitialize.
void Initialise(int* argc, char*** argv);

// A file in the target's own temporary folder.
QString WorkPath(const QString& strName);
// Writes the input to a work file and returns its path ("" when it cannot).
QString WriteInput(const uint8_t* data, size_t size, const QString& strName = QStringLiteral("input"));
// Writes the input whole to this file, making its folder; false when it cannot.
bool WriteInputTo(const QString& strPath, const uint8_t* data, size_t size);
// The program folder with the built plug-ins.
QString ProgramFolder();

// Writes one seed file; false when it cannot.
bool WriteSeed(const QString& strFolder, const QString& strName, const QByteArray& bytes);
QByteArray ReadFile(const QString& strPath);

} // namespace tessel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
// Optional per target (weak): 0 on success.
int FuzzMakeSeeds(const QString& strFolder) __attribute__((weak));
// Optional per target (weak): makes what every input shares (a main window,
// plug-in objects, template files) once, before the first input. The engine
// keeps no coverage of a run that loads libraries, so whatever loads
// plug-ins belongs here rather than in the first input's run.
void FuzzWarmUp() __attribute__((weak));

#endif
