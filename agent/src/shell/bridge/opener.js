// Opening addresses and files with the system's default handler. A followed external link
// (target "_blank", or Ctrl/Shift held) opens outside instead of navigating the page.
(() => {
  const invoke = bridge.core.invoke;
  bridge.opener = {
    openUrl: (url, openWith) => invoke('plugin:opener|open_url', { url, with: openWith }),
    revealItemInDir: (path) => invoke('plugin:opener|reveal_item_in_dir', { path }),
  };
  const external = /^(https?|mailto|tel):/i;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href || !external.test(link.href)) {
      return;
    }
    if (link.target === '_blank' || event.ctrlKey || event.shiftKey) {
      event.preventDefault();
      bridge.opener.openUrl(link.href).catch((error) => console.error(error));
    }
  });
})();
