' The example client examples/liquidacion.vbs, run whole against the stand-ins
' with their default fixtures: it logs in, asks the last voucher, fills and
' sends a liquidation, saves its PDF and queries it back. This script checks
' what the example prints, and the PDF it leaves. Prints each check and a
' closing line.
Option Explicit

Dim failures : failures = 0

Sub Check(ok, what)
  If ok Then
    WScript.Echo "ok   " & what
  Else
    WScript.Echo "FAIL " & what
    failures = failures + 1
  End If
End Sub

Dim shell, fso, here, example, outFile, pdf, http, output, status
Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
here = fso.GetParentFolderName(WScript.ScriptFullName)
example = fso.BuildPath(here, "..\..\examples\liquidacion.vbs")
outFile = fso.BuildPath(fso.GetSpecialFolder(2), "corvel-liquidacion.txt")
pdf = fso.BuildPath(fso.GetSpecialFolder(2), "liquidacion-42.pdf")
If fso.FileExists(pdf) Then fso.DeleteFile pdf

' A fresh stand-in: no ticket it issued earlier in this run stands in the way.
On Error Resume Next
Set http = CreateObject("MSXML2.ServerXMLHTTP")
http.open "POST", "http://127.0.0.1:8080/reset", False
http.send ""
Check Err.Number = 0 And http.status = 200, "the stand-in resets"
Err.Clear
On Error GoTo 0

status = shell.Run("cmd /c cscript //nologo """ & example & """ > """ & outFile & """ 2>&1", 0, True)
Check status = 0, "the example ends with status 0 (" & status & ")"
output = ""
If fso.FileExists(outFile) Then output = fso.OpenTextFile(outFile).ReadAll
WScript.Echo "---- example output"
WScript.Echo output
WScript.Echo "----"

Sub Prints(line)
  Check InStr(output, line & vbCrLf) > 0, "prints """ & line & """"
End Sub

Prints "Ingreso a WSAA correcto para la CUIT 20123456789"
Prints "Ultimo comprobante: 0; se emite el 1"
Prints "Errores: ninguno"
Prints "CAE: 75123456789012"
Prints "Vencimiento del CAE: 2026-10-12"
Prints "Comprobante: 3-42"
Prints "Importe bruto: 27450"
Prints "IVA sobre bruto: 3890.25"
Prints "Total de gastos: 2323.5"
Prints "Total de tributos: 686.25"
Prints "Importe neto: 15252.32"
Prints "PDF guardado en " & pdf
Prints "Consulta del comprobante 42: CAE 75123456789012"
Check InStr(output, "Error en ") = 0, "prints no failed call"

Dim pdfSize : pdfSize = 0
If fso.FileExists(pdf) Then pdfSize = fso.GetFile(pdf).Size
Check pdfSize > 0, "the PDF was saved (" & pdfSize & " bytes)"

WScript.Echo "== done: " & failures & " failed"
WScript.Quit failures
