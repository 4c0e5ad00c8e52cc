' Times WSLSP calls through the stand-in: one login, then each query CALLS
' times after a first call of its own; every call opens and closes its own
' connection. Prints milliseconds per call. Run by wslsp_roundtrip.sh inside the harness.
Option Explicit

Dim env, calls, ws, i, started, reply
Set env = CreateObject("WScript.Shell").Environment("Process")
calls = 50
If WScript.Arguments.Count >= 1 Then calls = CLng(WScript.Arguments(0))

Function HostPath(path)
  HostPath = "Z:" & Replace(path, "/", "\")
End Function

Set ws = CreateObject("Corvel.wslsp")
ws.CUIT = CDbl(env("CORVEL_TAXPAYER_CUIT"))
If Not ws.login(HostPath(env("CORVEL_TAXPAYER_HOMO_CERT")), HostPath(env("CORVEL_TAXPAYER_HOMO_KEY_PKCS1"))) Then
  WScript.Echo "login failed (" & ws.ErrorCode & "): " & ws.ErrorDesc
  WScript.Quit 1
End If

Sub Report(what, started)
  WScript.Echo what & ": " & FormatNumber((Timer - started) * 1000 / calls, 2) & " ms per call over " & calls & " calls"
End Sub

Set reply = ws.consultarUltimoNroComprobantePorPtoVta(3, 186)
started = Timer
For i = 1 To calls
  Set reply = ws.consultarUltimoNroComprobantePorPtoVta(3, 186)
Next
Report "consultarUltimoNroComprobantePorPtoVta (reply of 0.5 KB)", started

Set reply = ws.consultarLiquidacionPorNroComprobante(3, 186, 1)
started = Timer
For i = 1 To calls
  Set reply = ws.consultarLiquidacionPorNroComprobante(3, 186, 1)
Next
Report "consultarLiquidacionPorNroComprobante (reply of 7 KB with PDF)", started
