' What a late-bound client sees of Corvel's identity: every ProgID creates its
' object, members resolve in any case, and a failing member reports
' "Corvel.<coclass>" as its source. Prints each check and a closing line.
' Errors are trapped for the whole script, so every check's expression must be
' one that cannot fail itself.
Option Explicit

Dim failures : failures = 0
Const E_UNEXPECTED = &H8000FFFF
Const NOT_SUPPORTED = 438

Sub Check(ok, what)
  If ok Then
    WScript.Echo "ok   " & what
  Else
    WScript.Echo "FAIL " & what
    failures = failures + 1
  End If
End Sub

' Records a check of the error the previous statement left, then clears it.
' Wine's VBScript has no ChrW, so messages are matched by an ASCII part.
Sub CheckFailure(number, source, description, wantSource, wantText, what)
  Dim ok : ok = number = E_UNEXPECTED And source = wantSource And InStr(description, wantText) > 0
  Check ok, what
  If Not ok Then
    WScript.Echo "     got " & Hex(number) & " from '" & source & "': " & description
  End If
  Err.Clear
End Sub

Dim notAvailable : notAvailable = "n no disponible en esta versi"
Dim wrapsNothing : wrapsNothing = "El objeto no contiene datos: los objetos de Corvel se obtienen de Corvel.wslsp"

Dim names : names = Array("wslsp", "GenerarLiquidacionReq", "EmisorSolicitud", "ReceptorSolicitud", _
  "DatosLiquidacionSolicitud", "DteSolicitud", "ItemDetalleLiquidacionSolicitud", "GastoSolicitud", _
  "TributoSolicitud", "ReceptorOperadorSolicitud", "FrigorificoSolicitud", "GuiaSolicitud", "Raza", _
  "LiquidacionCompraAsociada", "GenerarLiquidacionResp", "LiquidacionDetalleRespuesta", _
  "CabeceraLiquidacionRespuesta", "AjusteRespuesta", "EmisorRespuesta", "ReceptorRespuesta", _
  "DatosLiquidacionRespuesta", "GuiaRespuesta", "DTERespuesta", "GastoRespuesta", "TributoRespuesta", _
  "ResumenTotalesRespuesta", "Metadata", "ItemDetalleLiquidacionRespuesta", "ComprobanteAAjustar", _
  "FrigorificoRespuesta", "ConsultarUltimoNroComprobantePorPtoVtaResp", _
  "ConsultarUltNroComprobantePorPtoVtaRespuesta", "GenerarAjusteReq", "GenerarAjusteResp", _
  "EmisorAjusteSolicitud", "ItemDetalleAjusteSolicitud", "AjusteFinancieroSolicitud", _
  "AjusteFisicoSolicitud", "AjusteMonetarioSolicitud", "ConsultarLiquidacionPorNroComprobanteResp")

Dim obj, name, created, x
On Error Resume Next
created = 0
For Each name In names
  Err.Clear
  Set obj = CreateObject("Corvel." & name)
  If Err.Number = 0 Then created = created + 1 Else WScript.Echo "     Corvel." & name & ": " & Err.Description
Next
Err.Clear
Check created = 40, "all 40 ProgIDs create their objects (" & created & ")"

' The interface a late-bound client gets is the coclass's own.
Set obj = CreateObject("Corvel.GastoSolicitud")
Check TypeName(obj) = "IGastosolicitud", "Corvel.GastoSolicitud serves IGastosolicitud (" & TypeName(obj) & ")"
x = obj.descripcion
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.GastoSolicitud", wrapsNothing, _
  "a member of a client-created GastoSolicitud fails: it wraps nothing"

Set obj = CreateObject("Corvel.EmisorSolicitud")
x = obj.puntoVenta
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.EmisorSolicitud", wrapsNothing, _
  "get on a client-created EmisorSolicitud fails with its source"
obj.puntoVenta = 3
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.EmisorSolicitud", wrapsNothing, _
  "put on a client-created EmisorSolicitud fails with its source"
Set obj = CreateObject("Corvel.LiquidacionDetalleRespuesta")
Set x = obj.guia(0)
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.LiquidacionDetalleRespuesta", wrapsNothing, _
  "an indexed member of a client-created reply fails"
Set obj = Nothing

' Member names resolve without regard to case; the members are not built yet.
Dim ws : Set ws = CreateObject("Corvel.wslsp")
x = ws.modoProduccion
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, "ws.modoProduccion"
x = ws.MODOPRODUCCION
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, "ws.MODOPRODUCCION"
ws.modoproduccion = True
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, "ws.modoproduccion = True"
x = ws.cuit
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, "ws.cuit"
x = ws.LOGIN("a.crt", "a.key")
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, "ws.LOGIN(...)"
Set x = ws.NuevaLiquidacion
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, "ws.NuevaLiquidacion"
Set x = ws.consultarUltimoNroComprobantePorPtoVta(1, 186)
CheckFailure Err.Number, Err.Source, Err.Description, "Corvel.wslsp", notAvailable, _
  "ws.consultarUltimoNroComprobantePorPtoVta(1, 186)"

Err.Clear
x = ws.noExiste
Check Err.Number = NOT_SUPPORTED, "an unknown member is refused by the dispatch layer (" & Err.Number & ")"
Err.Clear
ws.ErrorCode = 1
Check Err.Number <> 0 And Err.Source <> "Corvel.wslsp", "a put on the read-only ErrorCode is refused by the dispatch layer"
Err.Clear
Set ws = Nothing

WScript.Echo "== done: " & failures & " failed"
WScript.Quit failures
