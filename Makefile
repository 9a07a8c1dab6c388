# 澄川札记 — the two commands are `make run` and `make test`; see README.md.
SHELL := /bin/bash
BUILD     ?= build
HOST_DIR  := $(BUILD)/host
ASAN_DIR  := $(BUILD)/host-asan
SERVER_DIR      := $(BUILD)/servers
SERVER_ASAN_DIR := $(BUILD)/servers-asan
SERVER_TARGETS  := lanxi-server server_unit_tests server_integration_tests server_postgresql_tests lib_unit_tests
CPP_SOURCES      = $(shell find lib host server bench reliability fuzz -name '*.cpp' -o -name '*.h')
UI_DIR    := $(BUILD)/interface
HOST_BIN  := $(HOST_DIR)/host/chengchuan-mingjian
XVFB      := xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session --
PACKAGE_DIR := $(BUILD)/packages
PACKAGE_BUILD_DIR := $(BUILD)/package-build
BUILD_INTERFACE := npx vite build --logLevel warn && npx vite build --mode editor --logLevel warn

.PHONY: run test web web-demo interface-demo deps server-deps package-deps interface host host-asan servers servers-asan test-servers bench-servers lint lint-cpp check-interface test-unit test-host test-browser test-firefox test-editor test-desktop package test-package bench reliability test-reliability fuzz test-fuzz clean

run: deps interface host
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "没有图形显示（DISPLAY/WAYLAND_DISPLAY 未设置），无法打开桌面窗口。浏览器版请用：make web"; exit 1; fi
	$(HOST_BIN)

web: deps interface
	@echo "浏览器版：http://127.0.0.1:4173/"
	npx vite preview --host 127.0.0.1 --port 4173 --strictPort

# The demonstration build (sample data, no backup), into build/interface-demo.
web-demo: deps interface-demo
	@echo "演示版：http://127.0.0.1:4173/"
	npx vite preview --mode demo --host 127.0.0.1 --port 4173 --strictPort

interface-demo: deps
	npx vite build --mode demo --logLevel warn

deps:
	@bash tools/install-deps.sh

# The interface's start page, then the editor page "viewer.html" into the same folder.
interface: deps
	$(BUILD_INTERFACE)

host: interface
	cmake -S . -B $(HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANXI_HOST=ON -DLANXI_SERVER=OFF -DLANXI_INTERFACE_DIR=$(CURDIR)/$(UI_DIR) >/dev/null
	cmake --build $(HOST_DIR)
	@ln -sf $(HOST_DIR)/compile_commands.json compile_commands.json

# Only what the sanitized tests run: the desktop executables are tested in the plain build.
host-asan: interface
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANXI_SANITIZE=ON -DLANXI_HOST=ON -DLANXI_SERVER=OFF -DLANXI_INTERFACE_DIR=$(CURDIR)/$(UI_DIR) >/dev/null
	cmake --build $(ASAN_DIR) --target host_unit_tests lib_unit_tests

# The backup and editing server with its tests, in builds of their own without the
# desktop host: neither the interface build nor GTK, WebKit or libsoup is needed.
server-deps:
	@bash tools/install-deps.sh --servers

servers: server-deps
	cmake -S . -B $(SERVER_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANXI_HOST=OFF >/dev/null
	cmake --build $(SERVER_DIR) --target $(SERVER_TARGETS)

servers-asan: server-deps
	cmake -S . -B $(SERVER_ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANXI_SANITIZE=ON -DLANXI_HOST=OFF >/dev/null
	cmake --build $(SERVER_ASAN_DIR) --target $(SERVER_TARGETS)

lint: deps lint-cpp
	npx tsc --noEmit -p .
	npx eslint .
	npx prettier --check --log-level warn "**/*.{ts,tsx,js,mjs}"
	node tools/doc-paths.mjs docs/architecture.md

# The C++ sources against .clang-format.
lint-cpp:
	@clang-format --dry-run -Werror $(CPP_SOURCES) && echo "clang-format: $(words $(CPP_SOURCES)) C++ files follow .clang-format"

test-unit: deps
	npx vitest run

test-host: host host-asan
	ctest --test-dir $(HOST_DIR) --output-on-failure -L 'unit|lib'
	ctest --test-dir $(ASAN_DIR) --output-on-failure -L 'unit|lib'

test-servers: servers servers-asan
	ctest --test-dir $(SERVER_DIR) --output-on-failure -L 'server|lib'
	ctest --test-dir $(SERVER_ASAN_DIR) --output-on-failure -L 'server|lib'

# The backup tests start the real lanxi-server, hence the server build.
test-browser: interface interface-demo servers
	LANXI_SERVER=$(SERVER_DIR)/server/lanxi-server npx playwright test -c tests/browser/playwright.config.ts

# The layout pass over every screen in Debian's Firefox ESR, over WebDriver BiDi.
test-firefox: interface
	npx vitest run -c tests/firefox/vitest.config.ts

# The editor page in Chromium against the real lanxi-server, which each test worker starts.
test-editor: interface servers
	LANXI_SERVER=$(SERVER_DIR)/server/lanxi-server npx playwright test -c tests/editor/playwright.config.ts

test-desktop: host
	LANXI_HOST_BUILD=$(HOST_DIR)/host $(XVFB) npx vitest run -c tests/desktop/vitest.config.ts

# The Debian packages into build/packages, from a build of their own as Debian builds
# its packages: no test, dpkg-buildflags' flags with all of its hardening (fortified
# calls, stack protector, RELRO, BIND_NOW, PIE), and only what that build needs installed.
package-deps:
	@bash tools/install-deps.sh --package

package: package-deps
	$(BUILD_INTERFACE)
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PACKAGE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=None -DLANXI_HOST=ON -DLANXI_SERVER=ON -DLANXI_TESTS=OFF \
	  -DLANXI_INTERFACE_DIR=$(CURDIR)/$(UI_DIR) \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	cmake --build $(PACKAGE_BUILD_DIR) --target chengchuan-mingjian lanxi-server lanxi_hicolor_icons lanxi_package_files
	cpack --config $(PACKAGE_BUILD_DIR)/CPackConfig.cmake -B $(PACKAGE_DIR)

# Both packages checked as a Debian maintainer would (lintian, the programs' ELF
# hardening, systemd-analyze over the unit), unpacked into a scratch root (the desktop
# files' validators, the installed window under Xvfb), and installed with dpkg into a
# throwaway overlay of this machine, where the server runs under its unit's sandbox.
test-package: deps package
	LANXI_PACKAGES=$(PACKAGE_DIR) $(XVFB) npx vitest run -c tests/package/vitest.config.ts

# The durability proofs (reliability/): kill -9 loops over saves through the store and the
# server's storage, the store's system-call fault matrix and crash states, the data folder's lock.
reliability: host servers
	bash reliability/run.sh $(HOST_DIR) $(SERVER_DIR) 1000

test-reliability: host servers
	bash reliability/run.sh $(HOST_DIR) $(SERVER_DIR) 100

# libFuzzer (clang) over the JSON checker and the server's request, name and path checks.
FUZZ_DIR := $(BUILD)/fuzz
fuzz: server-deps
	bash fuzz/run.sh $(FUZZ_DIR) 1000000

test-fuzz: server-deps
	bash fuzz/run.sh $(FUZZ_DIR) 20000

test: lint test-unit test-host test-servers test-reliability test-fuzz test-browser test-firefox test-editor test-desktop test-package

bench: host
	cmake --build $(HOST_DIR) --target benchmarks
	bash bench/run.sh $(HOST_DIR)

bench-servers: servers
	cmake --build $(SERVER_DIR) --target server_load server_bodies
	$(SERVER_DIR)/bench/server_load 200 5
	$(SERVER_DIR)/bench/server_bodies 150 30 256 records
	$(SERVER_DIR)/bench/server_bodies 150 30 256 string

clean:
	rm -rf $(BUILD)
