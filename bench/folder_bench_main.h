// The main of a benchmark over a folder of generated files: "--make-files DIR"
// writes them, "DIR [benchmark flags]" runs the benchmarks over them on Qt's
// offscreen platform with scripted dialogs.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ui/framework/dialog_service.h"
#include "ui/framework/scripted_dialog_service.h"

namespace bench {

inline int RunFolderBenchmarks(int argc, char** argv, int (*make_files)(const std::string&),
                               std::string& folder) {
  if (argc >= 3 && std::strcmp(argv[1], "--make-files") == 0)
    return make_files(argv[2]);
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s --make-files DIR | %s DIR [benchmark flags]\n", argv[0],
                 argv[0]);
    return 2;
  }
  folder = argv[1];
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt and Google Benchmark each read the flags they know.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  ui::ScopedDialogService dialogs(std::make_unique<ui::ScriptedDialogService>());
  argv[1] = argv[0];
  int bench_argc = argc - 1;
  benchmark::Initialize(&bench_argc, argv + 1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
