' Corvel: liquidación de compra de hacienda por WSLSP de AFIP.
'
' Uso:  cscript //nologo liquidacion.vbs [certificado clave cuit]
'
' Ingresa a WSAA (homologación) con el certificado y la clave privada del
' contribuyente, consulta el último comprobante emitido, carga una liquidación
' completa (emisor, receptor y operador, datos de la liquidación, una guía, un
' DTE, dos ítems con raza y compra asociada, un gasto y un tributo), la envía,
' muestra CAE, vencimiento, totales y errores, guarda el PDF y vuelve a
' consultar la liquidación por su número.
'
' Sin argumentos toma certificado, clave y CUIT de las variables de entorno
' CORVEL_TAXPAYER_HOMO_CERT, CORVEL_TAXPAYER_HOMO_KEY_PKCS1 y
' CORVEL_TAXPAYER_CUIT (las que exporta el arnés de pruebas de Corvel). Un
' nombre de archivo sin carpeta se busca en la carpeta de Corvel.dll.
Option Explicit

Const PUNTO_VENTA = 3
Const TIPO_COMPROBANTE = 186   ' liquidación de compra directa de hacienda

Dim shell, env, certificado, clave, cuit
Set shell = CreateObject("WScript.Shell")
Set env = shell.Environment("Process")
If WScript.Arguments.Count >= 3 Then
  certificado = WScript.Arguments(0)
  clave = WScript.Arguments(1)
  cuit = CDbl(WScript.Arguments(2))
Else
  certificado = HostPath(env("CORVEL_TAXPAYER_HOMO_CERT"))
  clave = HostPath(env("CORVEL_TAXPAYER_HOMO_KEY_PKCS1"))
  cuit = env("CORVEL_TAXPAYER_CUIT")
  If certificado = "" Or clave = "" Or cuit = "" Then
    WScript.Echo "Uso: cscript //nologo liquidacion.vbs certificado clave cuit"
    WScript.Quit 2
  End If
  cuit = CDbl(cuit)
End If

' Una ruta de Linux (la del arnés bajo Wine) como la ve Windows, en la unidad Z:.
Function HostPath(path)
  If Left(path, 1) = "/" Then
    HostPath = "Z:" & Replace(path, "/", "\")
  Else
    HostPath = path
  End If
End Function

' Termina el ejemplo si la última llamada falló.
Sub Check(what)
  If Err.Number <> 0 Then
    WScript.Echo "Error en " & what & " (" & Hex(Err.Number) & ", " & Err.Source & "): " & Err.Description
    WScript.Quit 1
  End If
End Sub

Dim ws
On Error Resume Next
Set ws = CreateObject("Corvel.wslsp")
If Err.Number <> 0 Then
  WScript.Echo "No se pudo crear Corvel.wslsp (" & Hex(Err.Number) & "): " & Err.Description
  WScript.Echo "Registre la biblioteca con: regsvr32 Corvel.dll"
  WScript.Quit 1
End If

' Ingreso a WSAA: un ticket de acceso vale 10 horas y queda en la caché.
ws.CUIT = cuit
Check "CUIT"
If Not ws.login(certificado, clave) Then
  Check "login"
  WScript.Echo "Ingreso a WSAA rechazado (" & ws.ErrorCode & "): " & ws.ErrorDesc
  WScript.Quit 1
End If
Check "login"
WScript.Echo "Ingreso a WSAA correcto para la CUIT " & ws.CUIT

' El próximo número de comprobante.
Dim ultimo, numero
Set ultimo = ws.consultarUltimoNroComprobantePorPtoVta(PUNTO_VENTA, TIPO_COMPROBANTE)
Check "consultarUltimoNroComprobantePorPtoVta"
If ultimo.respuesta.hayErrores Then
  WScript.Echo "Errores de la consulta: " & ultimo.respuesta.errores
  WScript.Quit 1
End If
numero = ultimo.respuesta.nroComprobante + 1
WScript.Echo "Ultimo comprobante: " & ultimo.respuesta.nroComprobante & "; se emite el " & numero

' La liquidación, propiedad por propiedad.
Dim liq, item, gasto, tributo
Set liq = ws.nuevaLiquidacion
Check "nuevaLiquidacion"
liq.codOperacion = 1

With liq.emisor
  .puntoVenta = PUNTO_VENTA
  .tipoComprobante = TIPO_COMPROBANTE
  .nroComprobante = numero
  .codCaracter = 5
  .fechaInicioActividades = "2001-03-15"
  .iibb = "901-123456-7"
  .nroRUCA = 10234
  .nroRenspa = "01.123.0.12345/01"
End With
Check "emisor"

liq.receptor.codCaracter = 1
With liq.receptor.operador
  .CUIT = 30712345678
  .iibb = "902-654321-0"
  .nroRUCA = 20456
  .nroRenspa = "01.456.0.54321/02"
End With
Check "receptor"

With liq.datosLiquidacion
  .fechaComprobante = "2026-10-02"
  .fechaOperacion = "2026-09-30"
  .lugarRealizacion = "Planta Trenque Lauquen"
  .codMotivo = 6
  .fechaRecepcion = "2026-09-30"
  .fechaFaena = "2026-10-01"
  .frigorifico.CUIT = 30698765432
  .frigorifico.nroPlanta = 2114
End With
Check "datosLiquidacion"

liq.guia(0).nroGuia = "10-123456-7"
liq.dte(0).nroDTE = "12345678-9"
liq.dte(0).nroRenspa = "01.456.0.54321/02"
Check "guia y DTE"

Set item = liq.itemDetalleLiquidacion(0)
item.cuitCliente = 30712345678
item.codCategoria = 11
item.tipoLiquidacion = 1
item.cantidad = 20
item.precioUnitario = 2.1
item.alicuotaIVA = 10.5
item.cantidadCabezas = 20
item.Raza.codRaza = 1
item.Raza.detalle = "Aberdeen Angus"
item.nroTropa = 4321
item.cantidadKgVivo = 8500
With item.LiquidacionCompraAsociada(0)
  .tipoComprobante = TIPO_COMPROBANTE
  .puntoVenta = PUNTO_VENTA
  .nroComprobante = 40
  .nroItem = 1
  .cantidadAsociada = 20
End With
Check "primer item"

Set item = liq.itemDetalleLiquidacion(1)
item.cuitCliente = 30712345678
item.codCategoria = 12
item.tipoLiquidacion = 1
item.cantidad = 15
item.precioUnitario = 1.95
item.alicuotaIVA = 10.5
item.cantidadCabezas = 15
item.Raza.codRaza = 2
item.Raza.detalle = "Hereford"
item.nroTropa = 4322
item.cantidadKgVivo = 6300
With item.LiquidacionCompraAsociada(0)
  .tipoComprobante = TIPO_COMPROBANTE
  .puntoVenta = PUNTO_VENTA
  .nroComprobante = 41
  .nroItem = 1
  .cantidadAsociada = 15
End With
Check "segundo item"

Set gasto = liq.gasto(0)
gasto.codGasto = 1
gasto.descripcion = "Comision"
gasto.baseImponible = 30135
gasto.alicuota = 2.5
gasto.alicuotaIVA = 21
Check "gasto"

Set tributo = liq.tributo(0)
tributo.codTributo = 5
tributo.descripcion = "Percepcion IIBB"
tributo.baseImponible = 30135
tributo.alicuota = 1.5
tributo.importe = 452.03
Check "tributo"

' El envío.
Dim resp, r
Set resp = ws.generarLiquidacion
Check "generarLiquidacion"
Set r = resp.respuesta
If r.hayErrores Then
  WScript.Echo "AFIP informo errores: " & r.errores
Else
  WScript.Echo "Errores: ninguno"
End If
WScript.Echo "CAE: " & r.cabecera.cae
WScript.Echo "Vencimiento del CAE: " & r.cabecera.fechaVencimientoCae
WScript.Echo "Comprobante: " & r.emisor.puntoVenta & "-" & r.emisor.nroComprobante
With r.resumenTotales
  WScript.Echo "Importe bruto: " & .importeBruto
  WScript.Echo "IVA sobre bruto: " & .importeIVASobreBruto
  WScript.Echo "Total de gastos: " & .importeTotalGastos
  WScript.Echo "Total de tributos: " & .importeTotalTributos
  WScript.Echo "Importe neto: " & .importeTotalNeto
End With
Check "la respuesta"

Dim fso, pdf
Set fso = CreateObject("Scripting.FileSystemObject")
pdf = fso.BuildPath(fso.GetSpecialFolder(2), "liquidacion-" & r.emisor.nroComprobante & ".pdf")
r.guardarPDF pdf
Check "guardarPDF"
WScript.Echo "PDF guardado en " & pdf

' La misma liquidación, consultada por su número.
Dim consulta
Set consulta = ws.consultarLiquidacionPorNroComprobante(PUNTO_VENTA, TIPO_COMPROBANTE, r.emisor.nroComprobante)
Check "consultarLiquidacionPorNroComprobante"
If consulta.respuesta.hayErrores Then
  WScript.Echo "Errores de la consulta: " & consulta.respuesta.errores
Else
  WScript.Echo "Consulta del comprobante " & consulta.respuesta.emisor.nroComprobante & ": CAE " & consulta.respuesta.cabecera.cae
End If
Check "la consulta"

Set ws = Nothing
WScript.Quit 0
