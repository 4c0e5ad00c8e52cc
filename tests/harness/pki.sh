#!/usr/bin/env bash
# Makes the test PKI with openssl into a folder (default: $CORVEL_RUN_DIR/pki):
# the stand-in server's CA and certificate, a second untrusted CA with its own
# server certificate, and the two signing CAs that imitate the agency's with a
# taxpayer certificate each. tests/servers/README.md lists the files.
# Usage: tests/harness/pki.sh [DIR]
set -euo pipefail
dir=${1:-$CORVEL_RUN_DIR/pki}
mkdir -p "$dir"
cd "$dir"

hosts=(fwshomo.afip.gov.ar serviciosjava.afip.gob.ar wsaahomo.afip.gov.ar wsaa.afip.gov.ar)
cuit=20123456789

# ca NAME SUBJECT: a self-signed CA, NAME.crt and NAME.key.
ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "$2" \
    -keyout "$1.key" -out "$1.crt" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "subjectKeyIdentifier=hash" 2>/dev/null
}

# leaf NAME CA SUBJECT EXTENSIONS: a certificate issued by CA, NAME.crt and
# NAME.key (PKCS#8, as openssl writes it).
leaf() {
  local name=$1 issuer=$2 subject=$3 ext=$4
  openssl req -new -newkey rsa:2048 -nodes -subj "$subject" \
    -keyout "$name.key" -out "$name.csr" 2>/dev/null
  openssl x509 -req -in "$name.csr" -CA "$issuer.crt" -CAkey "$issuer.key" \
    -set_serial "0x$(openssl rand -hex 8)" -days 825 -sha256 \
    -extfile <(printf '%s\n' "$ext") -out "$name.crt" 2>/dev/null
  rm -f "$name.csr"
}

san=$(printf 'DNS:%s,' "${hosts[@]}")
server_ext="basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=${san%,}"
signer_ext="basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation"

ca server-ca "/C=AR/O=Corvel Tests/CN=Corvel Test Server CA"
leaf server server-ca "/C=AR/O=Corvel Tests/CN=${hosts[0]}" "$server_ext"

ca untrusted-ca "/C=AR/O=Corvel Tests/CN=Corvel Untrusted CA"
leaf untrusted-server untrusted-ca "/C=AR/O=Corvel Tests/CN=${hosts[0]}" "$server_ext"

ca wsaa-homo-ca "/C=AR/O=AFIP/CN=Computadores Test"
ca wsaa-prod-ca "/C=AR/O=AFIP/CN=Computadores"
for env in homo prod; do
  leaf "taxpayer-$env" "wsaa-$env-ca" "/CN=corvel-test/serialNumber=CUIT $cuit" "$signer_ext"
  mv "taxpayer-$env.key" "taxpayer-$env.pkcs8.key"
  openssl rsa -in "taxpayer-$env.pkcs8.key" -traditional -out "taxpayer-$env.pkcs1.key" 2>/dev/null
done

rm -f ./*.srl
chmod 600 ./*.key
