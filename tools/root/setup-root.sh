#!/usr/bin/env bash
# Runs inside a fresh debootstrap root: installs the toolchain packages, then builds the
# Windows dependencies. Its text is part of the root's recipe hash.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
grep -v '^#' /opt/recipe/packages.txt | xargs apt-get install -y -qq --no-install-recommends >/dev/null
bash /opt/recipe/build-deps.sh
apt-get clean
