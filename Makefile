# The two commands of the README:
#   make run   installs what is missing, builds, and runs the installer on a demo install root
#   make test  installs what is missing, builds native, sanitizer and Windows builds, runs every test
# and the others, described in docs/building.md:
#   make msi   builds the Windows package build/windows/instalador.msi
#   make sign  signs the Windows artefacts with the certificate in VARNEL_SIGN_PFX
#   make reproducible  after make test (CI runs it): one more Windows build elsewhere gives the
#              same bytes as build/windows
.PHONY: run test bench deps native windows msi sanitizers sign clean reproducible

DEMO := build/demo/vexon7
# Every test's time limit times this, for a slower machine: make test VARNEL_TIMEOUT_SCALE=2
# (CONTRIBUTING.md). Given, it is written into the native and sanitizer configurations.
TIMEOUT_SCALE = $(if $(VARNEL_TIMEOUT_SCALE),-DVARNEL_TIMEOUT_SCALE=$(VARNEL_TIMEOUT_SCALE))

deps:
	@scripts/install-deps.sh

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native

windows: native
	cmake --preset windows >/dev/null
	cmake --build --preset windows

# The package that Group Policy, Intune and SCCM deploy; the Windows build makes it too.
msi: windows
	cmake --build --preset windows --target msi

# The sanitizer build embeds the stores the native build packs.
sanitizers: native
	cmake --preset sanitizers $(TIMEOUT_SCALE) >/dev/null
	cmake --build --preset sanitizers

run: native
	mkdir -p $(DEMO)
	cd $(DEMO) && ../../native/instalador; echo "instalador ended with exit code $$?"
	@echo "Installed under $(DEMO)/btn: $$(find $(DEMO)/btn -type f | wc -l) files in $$(ls $(DEMO)/btn | wc -l) edition folders"

test: msi sanitizers
	cmake --preset native -DVARNEL_WINDOWS_EXE=$(CURDIR)/build/windows/instalador.exe \
	  $(TIMEOUT_SCALE) >/dev/null
	cmake --build --preset native
	@# Every test runs on a temporary install root. A run on an empty root makes /btn at the
	@# machine's root; that has happened once, so its appearing fails the tests.
	@before=$$([ -e /btn ] && echo yes); \
	  [ -z "$$before" ] || echo "note: /btn was there before the tests; it is not checked"; \
	  scripts/run_tests.sh && \
	  { [ -n "$$before" ] || [ ! -e /btn ] || \
	    { echo "FAIL: a test wrote /btn, outside its temporary install root"; exit 1; }; }

# Speed, memory and size against peers measured in the same run: on tmpfs, where figures are
# steady, against the floor (write_floor), tar -xf and a rerun, natively and under Wine; then
# for information on the disk under build/; then zstd's decoding speed in both builds. BEFORE=<instalador> and BEFORE_EXE=<instalador.exe>
# add an earlier build to the same rounds, e.g. make bench BEFORE=/dev/shm/before-instalador
# BEFORE_EXE=/dev/shm/before-instalador.exe
BENCH_BEFORE = $(if $(BEFORE),--before $(BEFORE)) $(if $(BEFORE_EXE),--before-exe $(BEFORE_EXE))
bench: windows
	cmake --build --preset native --target benchmarks
	cmake --build --preset windows --target benchmarks
	build/native/install_vs_tar $(BENCH_BEFORE) --wine build/windows/write_floor.exe \
	  --slow-close build/native/instalador_slowclose \
	  --slow-close-exe build/windows/instalador_slowclose.exe \
	  build/native/instalador /dev/shm build/windows/instalador.exe
	build/native/install_vs_tar $(if $(BEFORE),--before $(BEFORE)) build/native/instalador \
	  $(CURDIR)/build build/windows/instalador.exe
	build/native/store_bench /dev/shm/varnel-store-bench; rm -rf /dev/shm/varnel-store-bench
	bench/zstd_unpack.sh build/native/instalador build/native/zstd_unpack \
	  build/windows/zstd_unpack.exe /dev/shm

# Signs build/windows/instalador.exe (and instalador.msi when there is one) in place. Compiles
# nothing: it signs what was built and tested. The package embeds the program, so it is made
# again from the signed program (wixl only) before it is signed itself.
sign: deps
	@scripts/sign.sh build/windows/instalador.exe
	@if [ -f build/windows/instalador.msi ]; then \
	  cmake --build --preset windows --target msi && scripts/sign.sh build/windows/instalador.msi; \
	fi

# The Windows build of this commit made again in another folder, from scratch: the executable and
# its debug file must come out byte for byte as build/windows has them.
reproducible: windows
	bash tests/artefact/reproducible.sh . build/native/stores build/windows

clean:
	rm -rf build
