# navrelay-run with Chromium on Debian 12 slim, for schedulers: Kubernetes Jobs, CI jobs.
# `make image` builds it (tools/build-image): the build context is a folder that holds the package
# navrelay_VERSION_ARCH.deb from `make package`, and BASE a Debian 12 slim image that
# tools/build-image makes from Debian's archive. By hand, where Docker Hub is reachable:
#   podman build -f Containerfile -t navrelay FOLDER_WITH_THE_DEB      (or docker build)
ARG BASE=docker.io/library/debian:bookworm-slim
FROM ${BASE}

COPY navrelay_*.deb /tmp/
RUN apt-get update \
    && DEBIAN_FRONTEND=noninteractive apt-get upgrade -y \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends chromium /tmp/navrelay_*.deb \
    && apt-get clean \
    && rm -rf /var/lib/apt/lists/* /tmp/navrelay_*.deb

# Chromium's own sandbox needs user namespaces, which a container runtime's default seccomp
# profile often refuses to a user that is not root; Chromium then will not start at all. Where
# the namespaces cannot be made, the container is the sandbox.
RUN printf '%s\n' \
        '# navrelay image: Chromium without its own sandbox where the container allows no user namespaces' \
        'unshare --user --pid --net --fork true 2>/dev/null || export CHROMIUM_FLAGS="$CHROMIUM_FLAGS --no-sandbox"' \
        > /etc/chromium.d/navrelay-sandbox

# A numeric user, so that Kubernetes' runAsNonRoot can tell it is not root. Its home is open to
# every user (sticky, like /tmp), so the image also runs under `--user UID` as CI runners start it.
RUN useradd --uid 10001 --user-group --create-home --shell /bin/sh navrelay \
    && chmod 1777 /home/navrelay
USER 10001:10001
ENV HOME=/home/navrelay
WORKDIR /home/navrelay

ENTRYPOINT ["navrelay-run"]
CMD ["--help"]
