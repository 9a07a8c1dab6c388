#!/usr/bin/env bash
# Makes a self-signed certificate for running lanxi-server on this machine:
#   tools/dev-certificate.sh [FOLDER]   → FOLDER/dev-cert.pem and FOLDER/dev-key.pem (default: build/dev-tls)
# Valid for localhost and 127.0.0.1 for 30 days. For development only: browsers
# and the host trust it only after you add dev-cert.pem to their trusted roots.
set -euo pipefail

folder="${1:-build/dev-tls}"
mkdir -p "$folder"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
  -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -keyout "$folder/dev-key.pem" -out "$folder/dev-cert.pem" 2>/dev/null
chmod 600 "$folder/dev-key.pem"
echo "$folder/dev-cert.pem"
