' Late-bound member access as VBScript does it (GetIDsOfNames, then Invoke, on
' every obj.member): put+get pairs on members of Corvel's objects against the
' same loop on Scripting.Dictionary's Item, in interleaved rounds.
'
' Usage: cscript //nologo dispatch_bench.vbs [pairs [rounds]]
'
' Prints per member the median time of a pair, ours and the dictionary's, and
' the median of the rounds' ratios. A read-only member (the reply item's) is
' timed as get+get against a dictionary get+get. The reply comes from a login
' and a query by voucher number against the stand-ins of the test harness
' (certificate, key and CUIT from its environment); without them that member
' is left out.
Option Explicit

Dim pairs, rounds
pairs = 200000
rounds = 7
If WScript.Arguments.Count >= 1 Then pairs = CLng(WScript.Arguments(0))
If WScript.Arguments.Count >= 2 Then rounds = CLng(WScript.Arguments(1))

Dim ws, liq, emisor, item, reply, dict
Set ws = CreateObject("Corvel.wslsp")
Set liq = ws.nuevaLiquidacion
Set emisor = liq.emisor
Set item = liq.itemDetalleLiquidacion(0)
Set dict = CreateObject("Scripting.Dictionary")
dict.Item("k") = 3
Set reply = ReplyItem()

' One timed loop; `which` names it. Each is written out: Wine's VBScript stops
' at Execute, which could have built them from the member's name.
Function TimeLoop(which)
  Dim i, x, started
  started = Timer
  Select Case which
    Case "dictionary put+get"
      For i = 1 To pairs
        dict.Item("k") = 3
        x = dict.Item("k")
      Next
    Case "dictionary get+get"
      For i = 1 To pairs
        x = dict.Item("k")
        x = dict.Item("k")
      Next
    Case "emisor.puntoVenta"
      For i = 1 To pairs
        emisor.puntoVenta = 3
        x = emisor.puntoVenta
      Next
    Case "emisor.cuitAutorizado"
      For i = 1 To pairs
        emisor.cuitAutorizado = 3
        x = emisor.cuitAutorizado
      Next
    Case "itemDetalleLiquidacion.cuitCliente"
      For i = 1 To pairs
        item.cuitCliente = 3
        x = item.cuitCliente
      Next
    Case "itemDetalleLiquidacion.precioRecupero"
      For i = 1 To pairs
        item.precioRecupero = 3
        x = item.precioRecupero
      Next
    Case "wslsp.Depurar"
      For i = 1 To pairs
        ws.Depurar = False
        x = ws.Depurar
      Next
    Case "respuesta.itemDetalleLiquidacion.importeTotal"
      For i = 1 To pairs
        x = reply.importeTotal
        x = reply.importeTotal
      Next
  End Select
  Dim seconds
  seconds = Timer - started
  If seconds < 0 Then seconds = seconds + 86400   ' past midnight
  TimeLoop = seconds
End Function

' The first item of a queried liquidation, or Nothing without the stand-ins.
Function ReplyItem()
  Set ReplyItem = Nothing
  Dim env, cuit
  Set env = CreateObject("WScript.Shell").Environment("Process")
  cuit = env("CORVEL_TAXPAYER_CUIT")
  If cuit = "" Then Exit Function
  On Error Resume Next
  ws.CUIT = CDbl(cuit)
  If Not ws.login(HostPath(env("CORVEL_TAXPAYER_HOMO_CERT")), HostPath(env("CORVEL_TAXPAYER_HOMO_KEY_PKCS1"))) Then Exit Function
  Dim found
  Set found = ws.consultarLiquidacionPorNroComprobante(3, 186, 1).respuesta.itemDetalleLiquidacion(0)
  If Err.Number = 0 Then Set ReplyItem = found
End Function

Function HostPath(path)
  HostPath = "Z:" & Replace(path, "/", "\")
End Function

Function Median(values)
  Dim a, i, j, t
  a = values
  For i = 1 To UBound(a)
    t = a(i)
    j = i - 1
    Do While j >= 0
      If a(j) <= t Then Exit Do
      a(j + 1) = a(j)
      j = j - 1
    Loop
    a(j + 1) = t
  Next
  Median = a(UBound(a) \ 2)
End Function

Function Pad(text, width)
  Pad = text & Space(width - Len(text))
End Function

Function Ns(seconds)
  Ns = Right(Space(8) & CStr(Round(seconds * 1E9 / pairs)), 8)
End Function

Dim members, member, baseline, r, ours, theirs, ratios
members = Array("emisor.puntoVenta", "emisor.cuitAutorizado", "itemDetalleLiquidacion.cuitCliente", _
                "itemDetalleLiquidacion.precioRecupero", _
                "wslsp.Depurar", "respuesta.itemDetalleLiquidacion.importeTotal")
' One ReDim each: Wine's VBScript fails on several in one statement.
ReDim ours(rounds - 1)
ReDim theirs(rounds - 1)
ReDim ratios(rounds - 1)
WScript.Echo pairs & " pairs per loop, " & rounds & " rounds; ns per pair, medians"
WScript.Echo Pad("member", 48) & "    ours    dict   ratio"
For Each member In members
  baseline = "dictionary put+get"
  If member = "respuesta.itemDetalleLiquidacion.importeTotal" Then baseline = "dictionary get+get"
  If member = "respuesta.itemDetalleLiquidacion.importeTotal" And reply Is Nothing Then
    WScript.Echo Pad(member, 48) & "  (no reply: run inside the test harness)"
  Else
    For r = 0 To rounds - 1
      ' Alternate which loop goes first, so neither always runs warm.
      If r Mod 2 = 0 Then
        ours(r) = TimeLoop(member)
        theirs(r) = TimeLoop(baseline)
      Else
        theirs(r) = TimeLoop(baseline)
        ours(r) = TimeLoop(member)
      End If
      ratios(r) = ours(r) / theirs(r)
    Next
    WScript.Echo Pad(member, 48) & Ns(Median(ours)) & Ns(Median(theirs)) & _
                 Right(Space(8) & FormatNumber(Median(ratios), 2), 8)
  End If
Next
