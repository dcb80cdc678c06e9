# Two entry points for a fresh Debian machine: `make run` and `make test`.
PACKAGES := build-essential cmake ninja-build pkg-config python3 \
            libpng-dev libjpeg-dev zlib1g-dev libxlsxwriter-dev libgtest-dev libgmock-dev \
            qt6-base-dev libasound2-dev fonts-wqy-microhei \
            xvfb xauth xdotool x11-apps libx11-dev python3-openpyxl
BUILD := build
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test setup build

run: build
	./$(BUILD)/kelvorin

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$$(nproc)
