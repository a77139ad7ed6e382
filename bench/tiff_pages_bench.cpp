// The pages of a multi-page TIFF read in one pass (CxFrameReader, what File >
// Open does after "Read all?"), beside libtiff's tiffinfo and ImageMagick's
// identify walking the same file, in the same run. Each reports pages per
// second; the ratios at the end say how our pass compares with theirs.
//
// usage: tiff_pages_bench [benchmark flags]   (the file is made in /tmp)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "imagekit/frame_reader.h"
#include "imagekit/xiofile.h"

namespace {

constexpr long kPages = 5000;

// 5,000 pages of 16 x 16 grey pixels, each its own.
const std::string& PagesFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("orvex_tiff_pages_" + std::to_string(::getpid()) + ".tif"))
                                 .string();
    std::vector<CxImage> pages;
    pages.reserve(kPages);
    std::vector<CxImage*> pointers;
    for (long i = 0; i < kPages; ++i) {
      pages.emplace_back(16, 16, 8);
      pages.back().Clear(static_cast<BYTE>(i));
      pointers.push_back(&pages.back());
    }
    std::string error;
    if (!CxImage::Save(file.c_str(), pointers, CXIMAGE_FORMAT_TIF, &error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
      std::exit(1);
    }
    std::atexit([] { std::filesystem::remove(PagesFile()); });
    return file;
  }();
  return path;
}

void PagesPerSecond(benchmark::State& state) {
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// Every page after the first, as the document's worker reads them.
void BM_OrvexReadsEveryPage(benchmark::State& state) {
  const std::string& path = PagesFile();
  for (auto _ : state) {
    CxIOFile file;
    file.Open(path.c_str(), "rb");
    CxFrameReader reader(file, CXIMAGE_FORMAT_TIF, 1);
    long read = 0;
    CxImage page;
    while (reader.Next(page) == FrameStep::kFrame)
      ++read;
    if (read != kPages - 1)
      state.SkipWithError("a page was not read");
  }
  PagesPerSecond(state);
}
BENCHMARK(BM_OrvexReadsEveryPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first page and the page count: what comes before "File with N images".
void BM_OrvexOpensTheFirstPage(benchmark::State& state) {
  const std::string& path = PagesFile();
  for (auto _ : state) {
    CxImage first(path.c_str(), CXIMAGE_FORMAT_TIF);
    if (first.GetNumFrames() != kPages)
      state.SkipWithError("wrong page count");
  }
  PagesPerSecond(state);
}
BENCHMARK(BM_OrvexOpensTheFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunPeer(benchmark::State& state, const std::string& command) {
  const std::string line = command + " " + PagesFile() + " >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(line.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
  }
  PagesPerSecond(state);
}

// libtiff's own tool reads and prints every directory.
void BM_TiffinfoWalksEveryPage(benchmark::State& state) {
  RunPeer(state, "tiffinfo");
}
BENCHMARK(BM_TiffinfoWalksEveryPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick reads every page to describe it.
void BM_IdentifyReadsEveryPage(benchmark::State& state) {
  RunPeer(state, "/usr/bin/identify");
}
BENCHMARK(BM_IdentifyReadsEveryPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  PagesFile();
  return bench::RunWithRatios(argc, argv, "TIFF of 5000 pages",
                              {{"BM_OrvexReadsEveryPage", "BM_TiffinfoWalksEveryPage"},
                               {"BM_OrvexReadsEveryPage", "BM_IdentifyReadsEveryPage"},
                               {"BM_OrvexOpensTheFirstPage", "BM_TiffinfoWalksEveryPage"}});
}
