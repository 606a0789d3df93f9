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
  // A download name holding a control character (a line feed) breaks the web engine's download
  // request and with it the page's script. Such characters are dropped before the link is
  // followed, as the agent drops them from a download's name.
  const controlCharacters = /[\u0000-\u001f\u007f]/g;
  window.addEventListener(
    'click',
    (event) => {
      const link = event.target instanceof Element ? event.target.closest('a[download]') : null;
      if (link && link.download.search(controlCharacters) !== -1) {
        link.download = link.download.replace(controlCharacters, '');
      }
    },
    true,
  );
})();
