// Writing a liquidation request (built beforehand; and filled then written, as
// a client does both) and reading a liquidation detail reply, for N = 10 to
// 10,000 items, timed with Google Benchmark; then the same documents through
// python3-zeep, and the ratio of its time to ours (skipped with --no-zeep).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "automation/lists.h"
#include "contract/lsp_service.h"
#include "samples.h"
#include "soap/invoke.h"
#include "soap/serializer.h"
#include "soap/value_text.h"

namespace {

using namespace corvel;
using contract::GenerarLiquidacionResp;

// The zeep script and the closing table go through these sizes, while the Arg lists of both
// benchmarks repeat them by hand; a size found in one place only has no matching key in main and
// stays out of the table.
constexpr int64_t kSizes[] = {10, 100, 1000, 10000};

// The result of the lookup is dereferenced directly, so the name has to be one the port type's
// table holds.
const soap::OperationInfo& generarLiquidacion() {
  return *soap::findOperation(contract::kLspPortTypeInfo, "generarLiquidacion");
}

// Writes the whole envelope of a liquidation request into `doc`, which keeps
// its memory from one message to the next as a client's request buffer does.
void writeLiquidacion(const contract::GenerarLiquidacionReq& req, std::string& doc) {
  soap::writeEnvelope(doc, [&](xml::Writer& w) {
    soap::writeLiteralBody(w, contract::kLspPortTypeInfo, generarLiquidacion(),
                           static_cast<const contract::GenerarLiquidacionRequest*>(&req),
                           soap::soDocument | soap::soLiteralParams | soap::soDontSendEmptyNodes);
  });
}

// A liquidation detail reply in the service's shape: N items, each with a
// breed and three associated purchases, and a 1 MiB PDF.
std::string replyDocument(size_t items) {
  std::string doc =
      "<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<S:Body><ns2:GenerarLiquidacionResp xmlns:ns2=\"http://serviciosjava.afip.gob.ar/wslsp/\"><respuesta>"
      "<cabecera><codOperacion>1</codOperacion><cae>75123456789012</cae><fechaVencimientoCae>2024-03-15"
      "</fechaVencimientoCae><nroCodigoBarras>2012345678601867512345678901220240315</nroCodigoBarras>"
      "<fechaProcesoAFIP>2024-03-05</fechaProcesoAFIP></cabecera>"
      "<emisor><puntoVenta>3</puntoVenta><tipoComprobante>186</tipoComprobante><nroComprobante>1542"
      "</nroComprobante><razonSocial>Frigor&#237;fico La Pampa S.A.</razonSocial></emisor>";
  for (size_t i = 0; i < items; ++i) {
    doc += "<itemDetalleLiquidacion><nroItem>" + std::to_string(i + 1) +
           "</nroItem><codCategoria>1001</codCategoria><cantidad>12</cantidad><cantidadCabezas>12</cantidadCabezas>"
           "<raza><codRaza>4</codRaza><detalle>Aberdeen Angus</detalle></raza><tipoLiquidacion>1</tipoLiquidacion>"
           "<precioUnitario>1520.13</precioUnitario><alicuotaIVA>10.5</alicuotaIVA><cantidadKgVivo>5400"
           "</cantidadKgVivo><importeBruto>8208702.00</importeBruto><importeIVA>861913.71</importeIVA>"
           "<promedioKgVivo>450.00</promedioKgVivo><importeTotal>9070615.71</importeTotal>";
    for (int k = 0; k < 3; ++k)
      doc += "<liquidacionCompraAsociada><tipoComprobante>186</tipoComprobante><puntoVenta>2</puntoVenta>"
             "<nroComprobante>" + std::to_string(900 + k) + "</nroComprobante><nroItem>" + std::to_string(k + 1) +
             "</nroItem><cantidadAsociada>4</cantidadAsociada></liquidacionCompraAsociada>";
    doc += "</itemDetalleLiquidacion>";
  }
  // 1,048,576 bytes become about 1.4 million base64 characters, a fixed cost that outweighs the
  // item text for small N.
  std::vector<uint8_t> pdf(1 << 20);
  // The fixed seed makes the bytes the same on each run and for each N, which keeps timings
  // comparable.
  std::mt19937 random(42);
  for (auto& b : pdf) b = static_cast<uint8_t>(random());
  doc += "<resumenTotales><importeTotalNeto>-13055.64</importeTotalNeto></resumenTotales><pdf>";
  soap::appendBase64(doc, pdf);
  doc += "</pdf><metadata><servidor>wslsp-homo-02</servidor><fechaHora>2024-03-05T23:30:00</fechaHora></metadata>"
         "</respuesta></ns2:GenerarLiquidacionResp></S:Body></S:Envelope>";
  return doc;
}

// Builds each size once and keeps it for the process. The read benchmark and timeZeep both take
// their document here, so the two sides read identical bytes; map references stay valid while
// other sizes are added.
const std::string& cachedReply(size_t items) {
  static std::map<size_t, std::string> documents;
  auto& doc = documents[items];
  if (doc.empty()) doc = replyDocument(items);
  return doc;
}

void readReply(const std::string& doc) {
  soap::SoapReply reply = soap::parseReply(doc);
  GenerarLiquidacionResp resp;
  soap::readMembers(soap::singleBodyElement(reply), GenerarLiquidacionResp::soapClass,
                    static_cast<contract::GenerarLiquidacionResponse*>(&resp));
  // Marks the parsed tree as used; otherwise the optimizer could drop work whose result nobody
  // reads.
  benchmark::DoNotOptimize(resp.respuesta.get());
}

void BM_WriteLiquidacion(benchmark::State& state) {
  // Built beforehand, as a client fills the request before the call.
  const auto req = contract::testing::sampleLiquidacion(static_cast<size_t>(state.range(0)));
  std::string doc;
  for (auto _ : state) {
    writeLiquidacion(*req, doc);
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(doc.size()) * state.iterations());
}

// The request filled member by member, as the COM wrappers fill it, then written.
void BM_FillAndWriteLiquidacion(benchmark::State& state) {
  std::string doc;
  for (auto _ : state) {
    writeLiquidacion(*contract::testing::sampleLiquidacion(static_cast<size_t>(state.range(0))), doc);
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(doc.size()) * state.iterations());
}

void BM_ReadLiquidacionDetalle(benchmark::State& state) {
  // Fetched before the loop, so building the document is not timed.
  const std::string& doc = cachedReply(static_cast<size_t>(state.range(0)));
  for (auto _ : state) readReply(doc);
  state.SetBytesProcessed(static_cast<int64_t>(doc.size()) * state.iterations());
}

BENCHMARK(BM_WriteLiquidacion)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillAndWriteLiquidacion)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLiquidacionDetalle)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A client filling a list position after position, each get one past the
// end, against as many gets of one position.
using Guias = std::vector<std::unique_ptr<contract::GuiaSolicitud>>;

void BM_ListGets(benchmark::State& state, bool onePosition) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    contract::GenerarLiquidacionSolicitud solicitud;
    auto name = [] { return "guia"; };
    auto store = [&](Guias grown) { solicitud.SetSpecified_guia(std::move(grown)); };
    for (int32_t i = 0; i < n; ++i)
      benchmark::DoNotOptimize(
          automation::elementAt(solicitud.guia, onePosition ? 0 : i, name, store));
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

BENCHMARK_CAPTURE(BM_ListGets, FillPositions, false)->Arg(1000)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListGets, ReadOnePosition, true)->Arg(1000)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// Keeps each run's seconds per message and bytes per second, keyed "write/N",
// "fill+write/N" or "read/N"; with --benchmark_repetitions, the medians.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string& name = run.run_name.function_name;
      if (name.find("Liquidacion") == std::string::npos) continue;  // not compared with zeep
      std::string key = (name.find("FillAndWrite") != std::string::npos ? "fill+write/"
                         : name.find("Write") != std::string::npos      ? "write/"
                                                                        : "read/") +
                        run.run_name.args;
      seconds[key] = run.GetAdjustedRealTime() / 1e6;  // the benchmarks report microseconds
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) bytesPerSecond[key] = rate->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds, bytesPerSecond;
};

// Runs the zeep script over the same documents; "write/N", "fill+write/N" and "read/N" seconds.
std::map<std::string, double> timeZeep() {
  std::map<std::string, double> seconds;
  auto dir = std::filesystem::temp_directory_path() / "corvel-bench";
  std::filesystem::create_directories(dir);
  // The two macros have to be string literals, as they join the text around them; the single
  // quotes keep a path with blanks one shell word.
  std::string command = "/usr/bin/python3 '" CORVEL_ZEEP_BENCH "' '" CORVEL_REFERENCE_DIR
                        "/wslsp-LspService-homologacion.wsdl'";
  for (int64_t n : kSizes) {
    auto path = dir / ("reply-" + std::to_string(n) + ".xml");
    // The temporary stream closes at the end of this statement, so the file is written out before
    // the script starts.
    std::ofstream(path, std::ios::binary) << cachedReply(static_cast<size_t>(n));
    command += " " + std::to_string(n) + ":'" + path.string() + "'";
  }
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return seconds;
  // Room for the 15 characters %15s may store and the final null. A script line such as "read 100
  // 0.25" sets seconds["read/100"] to 0.25, and the first line of another form ends the reading.
  char what[16];
  long n = 0;
  double s = 0;
  while (std::fscanf(pipe, "%15s %ld %lf", what, &n, &s) == 3) seconds[std::string(what) + "/" + std::to_string(n)] = s;
  pclose(pipe);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector ours;
  benchmark::RunSpecifiedBenchmarks(&ours);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--no-zeep") return 0;
  std::printf("\nThe same documents through python3-zeep:\n");
  std::map<std::string, double> zeep = timeZeep();
  if (zeep.empty()) {
    std::printf("  zeep did not run (is python3-zeep installed?)\n");
    return 0;
  }
  std::printf("%-10s %7s %14s %10s %14s %10s %14s\n", "", "N", "ours (us)", "ours MB/s", "zeep (us)", "zeep/ours",
              "ours per item");
  for (const char* what : {"write", "fill+write", "read"}) {
    for (int64_t n : kSizes) {
      std::string key = std::string(what) + "/" + std::to_string(n);
      if (!ours.seconds.count(key) || !zeep.count(key)) continue;
      double mine = ours.seconds[key], theirs = zeep[key];
      std::printf("%-10s %7lld %14.1f %10.1f %14.1f %9.1fx %11.3f us\n", what, static_cast<long long>(n), mine * 1e6,
                  ours.bytesPerSecond[key] / 1e6, theirs * 1e6, theirs / mine, mine * 1e6 / static_cast<double>(n));
    }
  }
  return 0;
}
