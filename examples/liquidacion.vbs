' Corvel: liquidación de compra de hacienda por WSLSP de AFIP.
'
' Uso:  cscript //nologo liquidacion.vbs
'
' Crea el objeto de entrada Corvel.wslsp y muestra su estado. El ingreso a
' WSAA, la carga de la liquidación y su envío se agregan a este ejemplo a
' medida que la biblioteca los ofrece; mientras tanto sus miembros responden
' con un error que se muestra aquí.
Option Explicit

Dim ws, value
On Error Resume Next

Set ws = CreateObject("Corvel.wslsp")
If Err.Number <> 0 Then
  WScript.Echo "No se pudo crear Corvel.wslsp (" & Hex(Err.Number) & "): " & Err.Description
  WScript.Echo "Registre la biblioteca con: regsvr32 Corvel.dll"
  WScript.Quit 1
End If
WScript.Echo "Corvel.wslsp creado; interfaz " & TypeName(ws)

' Muestra el valor que dejó la lectura anterior, o el error con que falló.
Sub Show(name, value)
  If Err.Number = 0 Then
    WScript.Echo "  " & name & " = " & value
  Else
    WScript.Echo "  " & name & ": " & Err.Description & " [" & Err.Source & "]"
  End If
  Err.Clear
End Sub

Err.Clear : value = ws.modoProduccion : Show "modoProduccion", value
Err.Clear : value = ws.CUIT : Show "CUIT", value
Err.Clear : value = ws.Depurar : Show "Depurar", value
Err.Clear : value = ws.ErrorCode : Show "ErrorCode", value
Err.Clear : value = ws.ErrorDesc : Show "ErrorDesc", value

Set ws = Nothing
WScript.Quit 0
