"""Waiting for a condition, never for a fixed time."""

import time

# Limits are generous: the machine may be a loaded 2-core box.
DEFAULT_TIMEOUT = 30.0

# Called between two polls, e.g. to let the accessibility reader take in the
# events that have come.
_idle_hooks = []


class WaitTimeout(AssertionError):
    pass


def add_idle_hook(hook):
    _idle_hooks.append(hook)


def idle(seconds):
    """Lets the hooks run for a moment; no caller relies on the time itself."""
    deadline = time.monotonic() + seconds
    while True:
        for hook in _idle_hooks:
            hook()
        left = deadline - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.02))


def wait_until(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Polls condition() until it gives a true value, and returns that value.

    Exceptions from condition() count as "not yet" (the accessibility tree
    and X properties come and go while a window maps); the last one is
    reported if time runs out.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    last_value = None
    while True:
        try:
            last_value = condition()
            if last_value:
                return last_value
        except Exception as error:  # noqa: BLE001 - retried until the deadline
            last_error = error
        if time.monotonic() >= deadline:
            detail = f"; last error: {last_error!r}" if last_error else f"; last value: {last_value!r}"
            raise WaitTimeout(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        idle(interval)
        interval = min(interval * 1.5, 0.5)


def end_process(process, timeout=10):
    """Asks a process to end (SIGTERM) and waits for it; kills it if it will not."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except Exception:  # noqa: BLE001 - it is killed then
            process.kill()
            process.wait(timeout)
