#!/usr/bin/env python3
"""Runs tools/com_gen.py over the project's identity table with one row
changed, and checks that it refuses the table, naming the changed line."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
GENERATOR = os.path.join(ROOT, "tools", "com_gen.py")
IDENTITY = os.path.join(ROOT, "src", "com", "identity.txt")
CONTRACT = os.path.join(ROOT, "src", "contract", "lsp_service.contract")

# (interface, start of the row, text of the row, its replacement, what the refusal says)
REFUSALS = [
    ("IEmisorSolicitud", "201 puntoVenta", "puntoVenta: plain", "puntoVentas: plain",
     "contract class EmisorSolicitud has no member puntoVentas"),
    ("ILiquidacionDetalleRespuesta", "216 guardarPDF", "pdf: hand-written", "pdfs: hand-written",
     "has no member pdfs"),
    ("IEmisorSolicitud", "202 tipoComprobante", "16-bit", "plain",
     "plain does not fit long over EmisorSolicitud.tipoComprobante"),
    ("IEmisorSolicitud", "201 puntoVenta", "plain", "16-bit",
     "16-bit does not fit long over EmisorSolicitud.puntoVenta"),
    ("IEmisorSolicitud", "203 nroComprobante", "truncated", "decimal",
     "decimal does not fit double over EmisorSolicitud.nroComprobante"),
    ("IGastosolicitud", "203 baseImponible", "decimal, optional", "truncated, optional",
     "truncated does not fit double over GastoSolicitud.baseImponible"),
    ("IEmisorSolicitud", "205 fechaInicioActividades", "date", "plain",
     "plain does not fit BSTR over EmisorSolicitud.fechaInicioActividades"),
    ("IMetadata", "202 fechaHora", "date-time as date", "date",
     "date does not fit BSTR over Metadata.fechaHora"),
    ("IGastoRespuesta", "204 alicuota", "single as double", "decimal",
     "decimal does not fit double over GastoRespuesta.alicuota"),
    ("IMetadata", "201 servidor", "servidor: plain", "servidor: error text",
     "error text is BSTR or bool over an Errores element"),
    ("IEmisorSolicitud", "206 iibb", "iibb: optional", "iibb: plain",
     "EmisorSolicitud.iibb is optional"),
    ("IEmisorSolicitud", "201 puntoVenta", "puntoVenta: plain", "puntoVenta: optional",
     "EmisorSolicitud.puntoVenta is required"),
    ("IGenerarLiquidacionReq", "205 guia", '"guias", optional', '"guias"',
     "GenerarLiquidacionSolicitud.guia is optional"),
    ("IEmisorRespuesta", "206 razonSocial", "razonSocial: plain", "razonSocial: optional",
     "stores nothing"),
    ("IEmisorSolicitud", "203 nroComprobante", "truncated", "number as double",
     "number as double has no put"),
    ("IGenerarLiquidacionReq", "202 emisor", "emisor: lazy child created", "receptor: lazy child created",
     "IEmisorSolicitud wraps EmisorSolicitud, but GenerarLiquidacionSolicitud.receptor"),
    ("IGenerarLiquidacionReq", "205 guia", 'indexed child cached "guias"', "lazy child created",
     "lazy child created does not fit an indexed property"),
    ("IGenerarLiquidacionReq", "202 emisor", "lazy child created", "lazy child wrapped",
     "lazy child wrapped reads a reply, but a request holds GenerarLiquidacionSolicitud"),
    ("IEmisorRespuesta", "201 puntoVenta", "puntoVenta: plain", "puntoVenta: lazy child wrapped",
     "lazy child wrapped needs a wrapper interface, not long"),
    ("IGenerarLiquidacionReq", "201 codOperacion", "codOperacion: plain", "codOperacion: lazy child created",
     "lazy child created has no put"),
    ("IEmisorSolicitud", "201 puntoVenta", "puntoVenta: plain", "puntoVenta: plane",
     "cannot read the binding: puntoVenta: plane"),
    ("IEmisorSolicitud", "201 puntoVenta", "  puntoVenta: plain", "",
     "cannot read"),
    ("IEmisorSolicitud", "wraps", "EmisorSolicitud", "EmisorSolicitu",
     "no contract class EmisorSolicitu"),
    ("IGenerarAjusteReq", "wraps", "the solicitud of GenerarAjusteReq", "the solicitud of GenerarLiquidacionReq",
     "GenerarLiquidacionReq has no solicitud of class GenerarAjusteSolicitud"),
    ("Iwslsp", "250 CUIT", "hand-written", "cuit: hand-written",
     "Iwslsp wraps no contract class"),
]


def changed_table(lines, interface, row, old, new):
    """The table with `old` replaced by `new` in the first row of `interface`
    that starts with `row`, and the number of that line."""
    start = next(n for n, line in enumerate(lines) if line.startswith(f"interface {interface} "))
    for n in range(start + 1, len(lines)):
        if lines[n].startswith("interface "):
            break
        if lines[n].strip().startswith(row):
            if old not in lines[n]:
                raise AssertionError(f"line {n + 1} has no {old!r}: {lines[n]}")
            changed = list(lines)
            changed[n] = lines[n].replace(old, new, 1)
            return changed, n + 1
    raise AssertionError(f"{interface} has no row {row}")


class Refusals(unittest.TestCase):
    def setUp(self):
        with open(IDENTITY, encoding="utf-8") as f:
            self.lines = f.read().split("\n")
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)

    def generate(self, lines):
        table = os.path.join(self.work.name, "identity.txt")
        with open(table, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        return subprocess.run([sys.executable, GENERATOR, table, CONTRACT, os.path.join(self.work.name, "out")],
                              capture_output=True, text=True)

    def test_the_project_table_generates(self):
        run = self.generate(self.lines)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_binding_that_does_not_fit_is_refused_at_its_line(self):
        for interface, row, old, new, says in REFUSALS:
            with self.subTest(interface=interface, row=row, binding=new):
                lines, number = changed_table(self.lines, interface, row, old, new)
                run = self.generate(lines)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertRegex(run.stderr, rf"^com_gen: \S*identity\.txt:{number}: ")
                self.assertIn(says, run.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.work.name, "out")),
                                 "a refused table writes nothing")


if __name__ == "__main__":
    unittest.main()
