# 澄川札记 — the two commands are `make run` and `make test`; see README.md.
SHELL := /bin/bash
BUILD     ?= build
HOST_DIR  := $(BUILD)/host
ASAN_DIR  := $(BUILD)/host-asan
UI_DIR    := $(BUILD)/interface
HOST_BIN  := $(HOST_DIR)/host/chengchuan-mingjian
XVFB      := xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session --

.PHONY: run test web deps interface host host-asan servers test-servers bench-servers lint check-interface test-unit test-host test-browser test-desktop bench clean

run: deps interface host
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "没有图形显示（DISPLAY/WAYLAND_DISPLAY 未设置），无法打开桌面窗口。浏览器版请用：make web"; exit 1; fi
	$(HOST_BIN)

web: deps interface
	@echo "浏览器版：http://127.0.0.1:4173/"
	npx vite preview --host 127.0.0.1 --port 4173 --strictPort

deps:
	@bash tools/install-deps.sh

interface: deps
	npx vite build --logLevel warn

host: interface
	cmake -S . -B $(HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANXI_INTERFACE_DIR=$(CURDIR)/$(UI_DIR) >/dev/null
	cmake --build $(HOST_DIR)
	@ln -sf $(HOST_DIR)/compile_commands.json compile_commands.json

# Only what the sanitized tests run: the desktop executables are tested in the plain build.
host-asan: interface
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANXI_SANITIZE=ON -DLANXI_INTERFACE_DIR=$(CURDIR)/$(UI_DIR) >/dev/null
	cmake --build $(ASAN_DIR) --target host_unit_tests lanxi-server server_unit_tests server_integration_tests

# The backup and editing server with its tests (the interface build is not needed).
servers: deps
	cmake -S . -B $(HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANXI_INTERFACE_DIR=$(CURDIR)/$(UI_DIR) >/dev/null
	cmake --build $(HOST_DIR) --target lanxi-server server_unit_tests server_integration_tests

lint: deps
	npx tsc --noEmit -p .
	npx eslint .

test-unit: deps
	npx vitest run

test-host: host host-asan
	ctest --test-dir $(HOST_DIR) --output-on-failure -L unit
	ctest --test-dir $(ASAN_DIR) --output-on-failure -L unit

test-servers: servers host-asan
	ctest --test-dir $(HOST_DIR) --output-on-failure -L server
	ctest --test-dir $(ASAN_DIR) --output-on-failure -L server

test-browser: interface
	npx playwright test -c tests/browser/playwright.config.ts

test-desktop: host
	LANXI_HOST_BUILD=$(HOST_DIR)/host $(XVFB) npx vitest run -c tests/desktop/vitest.config.ts

test: lint test-unit test-host test-servers test-browser test-desktop

bench: host
	cmake --build $(HOST_DIR) --target benchmarks
	bash bench/run.sh $(HOST_DIR)

bench-servers: servers
	cmake --build $(HOST_DIR) --target server_load
	$(HOST_DIR)/bench/server_load 200 5

clean:
	rm -rf $(BUILD)
