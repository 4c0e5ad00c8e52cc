#!/usr/bin/python3
"""Times python3-zeep on the documents of wslsp_bench: writing a liquidation
request with N items (its data built beforehand, and built then written), and
reading the reply files given.

Usage: zeep_bench.py WSDL N:REPLY_FILE...
Prints one line per measurement, in seconds per message: "write N SECONDS",
"fill+write N SECONDS" and "read N SECONDS".
"""
import sys
import time

import zeep
from lxml import etree


def solicitud(items):
    item = {
        'codCategoria': 1001, 'tipoLiquidacion': 1, 'cantidad': 12, 'precioUnitario': '1520.125',
        'alicuotaIVA': '10.5', 'cantidadCabezas': 12,
        'raza': {'codRaza': 4, 'detalle': 'Aberdeen Angus'},
        'liquidacionCompraAsociada': [
            {'tipoComprobante': 186, 'puntoVenta': 2, 'nroComprobante': 900 + k, 'nroItem': k + 1,
             'cantidadAsociada': 4} for k in range(3)],
    }
    return {
        'codOperacion': 1,
        'emisor': {'puntoVenta': 3, 'tipoComprobante': 186, 'nroComprobante': 1542, 'codCaracter': 5,
                   'fechaInicioActividades': '2010-04-01', 'iibb': '901-123456-7'},
        'receptor': {'codCaracter': 3, 'operador': {'cuit': 30711222334}},
        'datosLiquidacion': {'fechaComprobante': '2024-03-05', 'fechaOperacion': '2024-03-04',
                             'lugarRealizacion': 'Rosario, Santa Fe', 'codMotivo': 6},
        'itemDetalleLiquidacion': [dict(item, cantidadKgVivo=5400 + i) for i in range(items)],
        'gasto': [{'codGasto': 1, 'baseImponible': '1000', 'alicuota': '2.5', 'alicuotaIVA': '21'}],
    }


def timed(work, budget=1.0):
    """Seconds per run of `work`, over at least one run and about `budget` seconds."""
    runs, start = 0, time.perf_counter()
    while True:
        work()
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= budget:
            return elapsed / runs


def main():
    client = zeep.Client(sys.argv[1])
    auth = {'token': 'PD94bWwgdG9rZW4=', 'sign': 'c2lnbg==', 'cuit': 20123456786}
    operation = client.service._binding._operations['generarLiquidacion']
    for arg in sys.argv[2:]:
        n, path = arg.split(':', 1)
        n = int(n)

        def write(request):
            message = client.create_message(client.service, 'generarLiquidacion', auth=auth,
                                            solicitud=request)
            etree.tostring(message, xml_declaration=True, encoding='utf-8')

        request = solicitud(n)
        print(f'write {n} {timed(lambda: write(request))}', flush=True)
        print(f'fill+write {n} {timed(lambda: write(solicitud(n)))}', flush=True)

        reply = open(path, 'rb').read()

        def read():
            envelope = etree.fromstring(reply, parser=etree.XMLParser(huge_tree=True))
            operation.output.deserialize(envelope)
        print(f'read {n} {timed(read)}', flush=True)


if __name__ == '__main__':
    main()
