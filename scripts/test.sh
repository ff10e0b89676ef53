#!/usr/bin/env bash
# Installs what is needed, builds, starts a private PostgreSQL cluster and runs every test
# on SQLite and on PostgreSQL; then builds the Debian package and tests it installed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/check-layers.sh
./scripts/deps.sh
./scripts/build.sh
./scripts/check-deps.sh

pgdir=$(mktemp -d /tmp/cangshu-pg.XXXXXX)
cleanup() { ./scripts/pg.sh stop "$pgdir" || true; rm -rf "$pgdir"; }
trap cleanup EXIT
trap "exit 130" INT TERM
CANGSHU_TEST_PG=$(./scripts/pg.sh start "$pgdir")
export CANGSHU_TEST_PG
echo "PostgreSQL test server: $CANGSHU_TEST_PG"

ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
./scripts/test-package.sh
